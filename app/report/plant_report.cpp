/*
 * Builds a plant report in passes over the store's rows: pairs and total first, then designations,
 * running shares and the sums for each machine. The order matters, because the shares divide by
 * the finished total. The pairs keep the order in which store.plant gives them, and the running
 * share relies on it being largest first; only the machines are sorted here.
 */
#include "report/plant_report.h"

#include <algorithm>
#include <map>

#include "lifecycle/table_export.h"
#include "services/mode_table.h"

namespace qmv::report {

PlantReport readPlantReport(history::Store& store, const history::PlantQuery& range, std::size_t top,
                            const hmi::Texts& texts, const Designations& designations) {
  PlantReport report;
  report.from = range.from;
  report.to = range.to;
  report.mode = range.mode;
  report.language = texts.language();
  report.heading = modeName(static_cast<std::int16_t>(range.mode), report.language);
  if (const Mode* mode = modeOf(static_cast<std::int16_t>(range.mode))) {
    const std::string text = texts.LookupText(mode->headingKey);
    if (text != mode->headingKey && !text.empty()) report.heading = text;
  }
  report.top = top;
  const bool rejects = range.mode == 3;
  // The total, the shares and the machines' order go through this one measure, so they stay
  // comparable.
  const auto loss = [rejects](double count, double duration) { return rejects ? count : duration; };

  for (const history::PlantRow& row : store.plant(range)) {
    PlantPair pair{row.machine, row.fault, {}, row.count, row.duration, row.second, row.shifts, 0};
    report.total += loss(row.count, row.duration);
    report.pairs.push_back(std::move(pair));
  }
  if (designations) {
    // Grouped first, so that designations is called once for each machine and not once for each
    // pair.
    std::map<std::string, std::vector<int>> faults;
    for (const PlantPair& pair : report.pairs) faults[pair.machine].push_back(pair.fault);
    std::map<std::string, std::map<int, std::string>> texts;
    for (const auto& [machine, numbers] : faults) texts[machine] = designations(machine, numbers);
    for (PlantPair& pair : report.pairs)
      if (const auto it = texts[pair.machine].find(pair.fault); it != texts[pair.machine].end())
        pair.designation = it->second;
  }
  for (PlantPair& pair : report.pairs)
    if (pair.designation.empty()) pair.designation = std::to_string(pair.fault);
  double running = 0;
  for (PlantPair& pair : report.pairs) {
    running += loss(pair.count, pair.duration);
    // Losses of 6, 3 and 1 give 0.6, 0.9 and 1.0; a total of 0 gives 0 instead of a division by
    // zero.
    pair.cumulativeShare = report.total > 0 ? running / report.total : 0;
  }

  // Every machine with a shift in the range, those without a fault too: they lose nothing.
  std::map<std::string, PlantMachine> machines;
  for (const history::ShiftKey& key : store.shifts({}))
    if (key.date >= range.from && key.date <= range.to) machines[key.machine].machine = key.machine;
  for (const PlantPair& pair : report.pairs) {
    PlantMachine& m = machines[pair.machine];
    m.machine = pair.machine;
    m.duration += pair.duration;
    m.count += pair.count;
    m.second += pair.second;
  }
  for (auto& [name, m] : machines) {
    // Asked of the store, since a pair's shifts cover only those in which its fault occurred.
    m.shifts = store.query({name, range.mode, range.from, range.to}).shifts;
    m.share = report.total > 0 ? loss(m.count, m.duration) / report.total : 0;
    report.shifts += m.shifts;
    report.machines.push_back(m);
  }
  // Stable, so machines with equal loss stay in the map's order of names.
  std::stable_sort(report.machines.begin(), report.machines.end(),
                   [&](const PlantMachine& a, const PlantMachine& b) {
                     return loss(a.count, a.duration) > loss(b.count, b.duration);
                   });
  return report;
}

}  // namespace qmv::report
