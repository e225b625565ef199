#include "services/presets.h"

#include <algorithm>
#include <string>

#include "services/ini_store.h"
#include "services/mode_table.h"
#include "services/process.h"
#include "services/status_view.h"

namespace qmv {

namespace {

const std::string kModeSection = "QMV_VazezeDur";

// The presets section of the machine for its mode; the procedures bring Modus into the modes
// first, the Status section stands for any other.
const Mode& presetsMode(const StatusView& v) {
  const Mode* mode = modeOf(v.Modus);
  return mode ? *mode : kModes[0];
}
std::string presetsSection(const StatusView& v) { return v.MachinePrefix + presetsMode(v).presetsSection; }

std::string tagKey(std::int16_t i) { return "Tag" + std::to_string(i); }

// Zoom, marks and sort order of the open store's `section` into the view, with their corrections.
void readSection(Process& process, Procedure& p, StatusView& v, const std::string& section) {
  p.step([&] { v.Zoom = InputIniInteger(process, section, "Zoom", kFalse); });
  if (p.test([&] { return v.Zoom < 0; })) p.step([&] { v.Zoom = presetsMode(v).defaultZoom; });

  p.step([&] { v.NumberOfTags = InputIniInteger(process, section, "NumberOfTags", kFalse); });
  if (p.test([&] { return v.NumberOfTags < 0; })) p.step([&] { v.NumberOfTags = 0; });

  // A negative tag (or one that cannot be read into its place) spoils the whole list of marks.
  p.loop([&] { return std::pair<std::int64_t, std::int64_t>(0, sub16(v.NumberOfTags, 1)); },
         [&](std::int16_t i) {
           p.step([&] { v.Tag(i) = InputIniInteger(process, section, tagKey(i), kFalse); });
           if (p.test([&] { return v.Tag(i) < 0; })) {
             p.step([&] { v.NumberOfTags = 0; });
             p.step([&] { v.Tag.fill(0); });
             return false;
           }
           return true;
         });

  // With one value per entry there is nothing to order by but that one.
  if (p.test([&] { return !showsSecond(presetsMode(v), v.WithRejectCounter); })) {
    p.step([&] { v.Sort = kFalse; });
  } else {
    p.step([&] { v.Sort = InputIniBoolean(process, section, "Sort", kFalse); });
  }
}

PresetValues valuesOf(const StatusView& v) {
  PresetValues values{v.Zoom, v.Sort, {}};
  const int count = std::clamp<int>(v.NumberOfTags, 0, static_cast<int>(v.Tag.upper()) + 1);
  for (int i = 0; i < count; ++i) values.Tags.push_back(v.Tag(i));
  return values;
}

void apply(StatusView& v, const PresetValues& values) {
  v.Zoom = values.Zoom;
  v.Sort = values.Sort;
  v.Tag.fill(0);
  for (std::size_t i = 0; i < values.Tags.size(); ++i) v.Tag(static_cast<long long>(i)) = values.Tags[i];
  v.NumberOfTags = static_cast<std::int16_t>(values.Tags.size());
}

// The file's values with the operator's changes since `base` applied: a value the operator left
// as it was takes the file's, a mark set or taken away is set or taken away in the file's marks.
PresetValues merged(const PendingChoice<PresetValues>& choice, const PresetValues& file) {
  if (!choice.base) return choice.mine;
  const PresetValues& base = *choice.base;
  const PresetValues& mine = choice.mine;
  PresetValues out = file;
  if (mine.Zoom != base.Zoom) out.Zoom = mine.Zoom;
  if (mine.Sort != base.Sort) out.Sort = mine.Sort;
  if (mine.Tags == base.Tags) return out;
  const auto holds = [](const std::vector<std::int16_t>& tags, std::int16_t t) {
    return std::find(tags.begin(), tags.end(), t) != tags.end();
  };
  std::erase_if(out.Tags, [&](std::int16_t t) { return holds(base.Tags, t) && !holds(mine.Tags, t); });
  for (const std::int16_t t : mine.Tags)
    if (!holds(base.Tags, t) && !holds(out.Tags, t)) out.Tags.push_back(t);
  constexpr std::size_t kPlaces = 1001;
  if (out.Tags.size() > kPlaces) out.Tags.resize(kPlaces);
  return out;
}

std::int16_t mergedModus(const PendingChoice<std::int16_t>& choice, std::int16_t file) {
  if (!choice.base || choice.mine != *choice.base || !modeOf(file)) return choice.mine;
  return file;
}

// The operator learns once that a choice waits; it is saved as soon as the file can be read again.
void tell(Process& process, Procedure& p, PresetsMemory& memory) {
  if (memory.told) return;
  memory.told = true;
  p.step([&] { process.platform.host.messageBox(kPresetsNotSaved); });
}

// Writes every pending choice into the file as it is now; whether they are all in the file. The
// view takes what the file holds for its own section.
bool savePending(Process& process, Procedure& p, StatusView& v) {
  PresetsMemory& memory = v.Presets;
  if (memory.saving) return false;
  memory.saving = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{memory.saving};

  p.step([&] { OpenIni(process, p, kPresetsFile, kFalse, kFalse); });
  if (process.ini.IniOpen == 0) {
    // Held by another program, unreadable, or more than the store can hold: not written blind.
    tell(process, p, memory);
    return false;
  }
  std::optional<std::int16_t> modus;
  if (memory.pendingModus) {
    std::int16_t file = 0;
    p.step([&] { file = InputIniInteger(process, kModeSection, "Modus", kFalse); });
    modus = mergedModus(*memory.pendingModus, file);
    p.step([&] { OutputIni(process, kModeSection, "Modus", Value::i16(*modus)); });
    memory.pendingModus->base = file;
  }
  const std::string current = presetsSection(v);
  for (auto& pending : memory.pending) {
    // Named, not bound: the steps below capture it (clang 14 cannot capture a structured binding).
    const auto& section = pending.first;
    auto& choice = pending.second;
    StatusView file;
    file.Modus = choice.mode;
    file.WithRejectCounter = v.WithRejectCounter;
    readSection(process, p, file, section);
    const PresetValues fileValues = valuesOf(file);
    const PresetValues values = merged(choice, fileValues);
    p.step([&] { OutputIni(process, section, "Zoom", Value::i16(values.Zoom)); });
    p.step([&] {
      OutputIni(process, section, "NumberOfTags", Value::i16(static_cast<std::int16_t>(values.Tags.size())));
    });
    for (std::size_t i = 0; i < values.Tags.size(); ++i)
      p.step([&] {
        OutputIni(process, section, tagKey(static_cast<std::int16_t>(i)), Value::i16(values.Tags[i]));
      });
    // In mode 3 the sort flag is stored also without reject counter.
    p.step([&] { OutputIni(process, section, "Sort", Value::flag(values.Sort != 0)); });
    if (section == current) apply(v, values);
    // Should the write fail, the next attempt applies the same changes to the file as it is then.
    choice.base = fileValues;
    choice.mine = values;
  }
  // The view's own section, when no choice of it waits, as another panel may have left it.
  if (!memory.pending.count(current)) readSection(process, p, v, current);
  p.step([&] { CloseIni(process, p); });
  if (process.ini.writeFailed) {
    tell(process, p, memory);
    return false;
  }
  if (modus) memory.knownModus = modus;
  memory.section = current;
  memory.known = valuesOf(v);
  memory.pending.clear();
  memory.pendingModus.reset();
  memory.readFailed = false;
  memory.told = false;
  return true;
}

}  // namespace

void IniLesen(Process& process, StatusView& v, const Flag& readMode) {
  Procedure p(process.errors, "IniLesen");
  PresetsMemory& memory = v.Presets;

  p.step([&] { OpenIni(process, p, kPresetsFile, kFalse, kFalse); });
  const bool read = process.ini.IniOpen != 0;
  if (p.test([&] { return readMode != 0; }))
    p.step([&] { v.Modus = InputIniInteger(process, kModeSection, "Modus", kFalse); });
  if (p.test([&] { return !modeOf(v.Modus); })) p.step([&] { v.Modus = kModes[0].number; });
  if (readMode != 0) memory.knownModus = v.Modus;

  std::string section;
  p.step([&] { section = presetsSection(v); });
  readSection(process, p, v, section);

  p.step([&] { CloseIni(process, p); });

  memory.readFailed = !read;
  memory.section = section;
  memory.known = valuesOf(v);
  // A choice of this section not saved yet stays the operator's.
  if (const auto it = memory.pending.find(section); it != memory.pending.end())
    apply(v, read ? merged(it->second, memory.known) : it->second.mine);
}

void IniSchreiben(Process& process, StatusView& v, const std::int16_t& modeToStore) {
  Procedure p(process.errors, "IniSchreiben");
  PresetsMemory& memory = v.Presets;

  if (p.test([&] { return !modeOf(v.Modus); })) p.step([&] { v.Modus = kModes[0].number; });
  std::string section;
  p.step([&] { section = presetsSection(v); });

  // The choice joins those waiting; a waiting choice keeps the file's state from when it began.
  if (!memory.pendingModus) memory.pendingModus = PendingChoice<std::int16_t>{memory.knownModus, {}};
  memory.pendingModus->mine = modeToStore;
  auto [at, added] = memory.pending.try_emplace(section);
  if (added) {
    if (memory.section == section) at->second.base = memory.known;
    at->second.mode = v.Modus;
  }
  at->second.mine = valuesOf(v);

  savePending(process, p, v);
}

bool presetsWaiting(const StatusView& v) { return !v.Presets.pending.empty() || v.Presets.readFailed; }

bool retryPresets(Process& process, StatusView& v) {
  if (!presetsWaiting(v) || v.Presets.saving) return false;
  const PresetValues before = valuesOf(v);
  if (!v.Presets.pending.empty()) {
    Procedure p(process.errors, "IniSchreiben");
    savePending(process, p, v);
  } else {
    IniLesen(process, v, kFalse);
  }
  return !(valuesOf(v) == before);
}

}  // namespace qmv
