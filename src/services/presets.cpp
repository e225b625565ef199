#include "services/presets.h"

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

}  // namespace

void IniLesen(Process& process, StatusView& v, const Flag& readMode) {
  Procedure p(process.errors, "IniLesen");

  p.step([&] { OpenIni(process, p, kPresetsFile, kFalse, kFalse); });
  if (p.test([&] { return readMode != 0; }))
    p.step([&] { v.Modus = InputIniInteger(process, kModeSection, "Modus", kFalse); });
  if (p.test([&] { return !modeOf(v.Modus); })) p.step([&] { v.Modus = kModes[0].number; });

  std::string section;
  p.step([&] { section = presetsSection(v); });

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

  p.step([&] { CloseIni(process, p); });
}

void IniSchreiben(Process& process, StatusView& v, const std::int16_t& modeToStore) {
  Procedure p(process.errors, "IniSchreiben");

  p.step([&] { OpenIni(process, p, kPresetsFile, kFalse, kFalse); });
  p.step([&] { OutputIni(process, kModeSection, "Modus", Value::i16(modeToStore)); });
  if (p.test([&] { return !modeOf(v.Modus); })) p.step([&] { v.Modus = kModes[0].number; });

  std::string section;
  p.step([&] { section = presetsSection(v); });

  p.step([&] { OutputIni(process, section, "Zoom", Value::i16(v.Zoom)); });
  p.step([&] { OutputIni(process, section, "NumberOfTags", Value::i16(v.NumberOfTags)); });
  p.loop(
      [&] { return std::pair<std::int64_t, std::int64_t>(0, sub16(v.NumberOfTags, 1)); },
      [&](std::int16_t i) { p.step([&] { OutputIni(process, section, tagKey(i), Value::i16(v.Tag(i))); }); });
  p.step([&] { OutputIni(process, section, "Sort", Value::flag(v.Sort != 0)); });

  p.step([&] { CloseIni(process, p); });
}

}  // namespace qmv
