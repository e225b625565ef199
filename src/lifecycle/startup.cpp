/*
 * Fills a new control's view from the panel's variables and INI files, then hands over to the
 * layout. Order matters throughout: the component name and machine number come first because later
 * lookups are built from them, and colours and shift must be settled before the layout paints with
 * them. Values that are missing or out of range are replaced by defaults right after they are
 * read.
 */
#include "lifecycle/startup.h"

#include <string>

#include "control/control.h"
#include "geometry/pictures.h"
#include "services/presets.h"
#include "services/profile_lookup.h"

namespace qmv {

namespace {

constexpr const char* kTQmvFile = "C:\\TovinQMV\\TQmv.ini";
constexpr const char* kProgramIni = "Parameter\\Program.ini";
constexpr const char* kDefaultArchivDir = "d:\\Archiv\\QMV";
constexpr std::int16_t kDefaultArchiveAge = 150;
constexpr std::int16_t kScreenNumber = 63;

using forms::rgb;

// The schemes below are filled by position, so a colour added or moved here must be moved in both
// of them too.
struct ColourScheme {
  Colour count, stripe, time, background, keyHighlight, keyShadow, keyLight, mtbf;
};

// The two colour schemes; the plant setting HinterBde picks H, otherwise F.
constexpr ColourScheme kHScheme{rgb(0, 0, 148),     rgb(128, 128, 255), rgb(128, 0, 128),
                                rgb(170, 170, 170), rgb(255, 255, 255), rgb(128, 128, 128),
                                rgb(220, 220, 220), rgb(0, 0, 0)};
constexpr ColourScheme kFScheme{rgb(0, 255, 255), rgb(0, 192, 192), rgb(255, 255, 0), rgb(0, 128, 128),
                                rgb(0, 192, 192), rgb(0, 96, 64),   rgb(0, 176, 176), rgb(255, 255, 255)};

// Changes the view only; the elements get these colours when the layout copies them from there.
void applyScheme(StatusView& v, const ColourScheme& s) {
  v.CountColor = s.count;
  v.StripeColor = s.stripe;
  v.TimeColor = s.time;
  v.BackgroundColor = s.background;
  v.KeyHighlightColor = s.keyHighlight;
  v.KeyShadowColor = s.keyShadow;
  v.KeyLightColor = s.keyLight;
  v.MtbfColor = s.mtbf;
}

}  // namespace

void UserControl_Initialize(Control& c) {
  Procedure p(c.process.errors, "UserControl_Initialize");
  Process& process = c.process;
  hmi::Variables& vars = process.platform.variables;
  StatusView& v = c.view;

  // The layout builds its picture file names from this name, so it has to be known before anything
  // else is loaded.
  p.step([&] { v.OcxName = HoleOCXNamen(process); });
  p.step([&] { vars.WriteVariable("Ch-1.intern<.ocxname>", Value::text(v.OcxName)); });
  p.step([&] { vars.WriteVariable("Ch-1.param_client<.bildkennung>", Value::i16(kScreenNumber)); });

  p.step([&] { v.MachineNumber = toInt16(vars.ReadVariable("Ch-1.intern<.aktuelle_maschine>")); });
  // Reads the number at each call, so it may be used only after the step above: machine 3 gives
  // the variable "parameter<.maschinenbez_3>" and the INI section "M03".
  const auto machine = [&] { return std::to_string(v.MachineNumber); };
  p.step([&] { v.MachinePrefix = toText(vars.ReadVariable("parameter<.maschinenbez_" + machine() + ">")); });
  p.step([&] { v.Topic = LoadIniString(process, "M0" + machine(), "Topic", kTQmvFile, kFalse, kTrue); });
  p.step([&] { v.DateFormat = toInt16(vars.ReadVariable("Ch-1.param_client<.formatdatum>")); });
  p.step([&] { v.ArchiveDate = toText(vars.ReadVariable("tr1<.dateforarchive>")); });

  p.step([&] { v.ArchivDir = LoadIniString(process, "GENERAL", "ArchivDir", kTQmvFile, kFalse, kFalse); });
  if (p.test([&] { return v.ArchivDir.empty(); })) p.step([&] { v.ArchivDir = kDefaultArchivDir; });
  p.step([&] {
    v.ArchivMaxAgeInDays =
        LoadIniInteger(process, "GENERAL", "ArchivMaxAgeInDays", kTQmvFile, kFalse, kFalse);
  });
  // Only negative limits are replaced: -1 becomes 150, while 0 stays and makes the layout leave
  // out the archive key's picture.
  if (p.test([&] { return v.ArchivMaxAgeInDays < 0; }))
    p.step([&] { v.ArchivMaxAgeInDays = kDefaultArchiveAge; });
  p.step([&] {
    v.TypeAppendix = LoadIniString(process, "M0" + machine(), "TypeAppendix", kTQmvFile, kFalse, kFalse);
  });
  if (p.test([&] { return v.TypeAppendix.empty(); })) p.step([&] { v.TypeAppendix = "_"; });
  p.step([&] {
    v.WithRejectCounter = LoadIniBoolean(process, "Project", "WithRejectCounter", kProgramIni, kTrue, kFalse);
  });

  p.step([&] { IniLesen(process, v, kTrue); });

  p.step([&] { v.HinterBde = toFlag(vars.ReadVariable("Ch-1.param_client<.hinter_bde>")); });
  // Must come before the layout, which paints the surface, keys, labels and stripes from the
  // view's colours.
  p.step([&] { applyScheme(v, v.HinterBde != 0 ? kHScheme : kFScheme); });

  p.step([&] { v.SelectedShift = toInt16(vars.ReadVariable("Ch-1.intern<.angewaehlteschicht>")); });
  // The number has to match one of the eight shift keys; 0 or 9 falls back to shift 1.
  if (p.test([&] { return v.SelectedShift < 1 || v.SelectedShift > 8; }))
    p.step([&] { v.SelectedShift = 1; });

  // The configuration is known: fit the elements to the panel and build the first table layout.
  startupLayout(c, p);
}

}  // namespace qmv
