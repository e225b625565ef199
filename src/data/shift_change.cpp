#include "data/shift_change.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "control/control.h"
#include "data/archive.h"
#include "data/fetch.h"
#include "data/shift_clock.h"
#include "data/shift_selection.h"
#include "services/mode_table.h"

// Sections: data items, NeueSchicht.

namespace qmv {

namespace {

constexpr const char* kShiftRanges = "!B7,B8-C8";
constexpr const char* kShiftFault = "QMV Shift Fault 'new shift'";
constexpr const char* kDataFault = "QMV Data Fault 'new shift'";

// Closes (when it was opened before), releases, creates and opens one data object. Each failing
// sub-step shows `message` to the operator and the next one runs; an empty item opens nothing.
// False when the object was not opened on the item.
bool reconnect(Procedure& p, Platform& platform, std::unique_ptr<datalib::DataObject>& object, Flag& opened,
               const char* message, const std::function<void()>& onNewData,
               const std::function<std::string()>& item) {
  auto subStep = [&](auto&& f) {
    try {
      f();
      return true;
    } catch (...) {
      p.step([&] { platform.host.messageBox(message); });
      return false;
    }
  };
  subStep([&] {
    if (opened != 0) {
      if (!object) throw Fault::objectNotSet();
      object->Close();
    }
  });
  subStep([&] { opened = kTrue; });
  subStep([&] {
    object.reset();
    object = platform.data.create();
    if (!object) throw Fault::objectNotSet();
    object->OnNewData = onNewData;
  });
  return subStep([&] {
    const std::string connectTo = item();
    if (connectTo.empty()) return;
    if (!object) throw Fault::objectNotSet();
    object->Open(connectTo, 0, 5000);
  });
}

}  // namespace

// --- data items -----------------------------------------------------------------------------------

std::string shiftSourceName(const Control& c) {
  const StatusView& v = c.view;
  if (v.ArchiveDate.size() > 1 && v.SelectedShift == 8 && v.ArchivMaxAgeInDays != 0)
    return archiveSourceName(v.Topic, v.MachinePrefix, v.ArchiveDate);
  return v.Topic + "_" + std::to_string(v.SelectedShift) + "d";
}

std::string statisticsRanges(const Control& c) {
  const StatusView& v = c.view;
  const Mode* mode = modeOf(v.Modus);
  if (!mode) return "";
  // One column per field of an entry, from the first entry's row to the last one's.
  const char lastColumn = static_cast<char>(mode->firstColumn + lastField(*mode, v.WithRejectCounter));
  const std::int16_t lastRow = add16(v.*(mode->tableSize), kFirstEntryRow - 1);
  return std::string("!") + mode->firstColumn + std::to_string(kFirstEntryRow) + "-" + lastColumn +
         std::to_string(lastRow) + mode->extraRanges;
}

// --- NeueSchicht ----------------------------------------------------------------------------------

void NeueSchicht(Control& c) {
  Procedure p(c.process.errors, "NeueSchicht");
  StatusView& v = c.view;
  Elements& ui = c.ui;
  Platform& platform = c.process.platform;

  // An archive request still open is cancelled: the reconnection opens the shift shown, never the
  // archive key's live shift 8 that the request latched.
  if (p.test([&] { return ui.QMVShiftSelect.active(); })) p.step([&] { QMVShiftSelect_Ergebnis(c, ""); });

  p.step([&] { v.ScrollOffset = 0; });
  p.step([&] { ui.ScrollBar.setPosition(add16(v.ScrollOffset, 1)); });
  p.step([&] { ui.ScrollBar.setRange(kRows); });
  p.step([&] { ui.ScrollBar.refresh(); });

  // Start-up reads both back, so the selection survives a reload of the screen.
  p.step([&] {
    platform.variables.WriteVariable("Ch-1.intern<.angewaehlteschicht>", Value::i16(v.SelectedShift));
  });
  p.step([&] { platform.variables.WriteVariable("tr1<.dateforarchive>", Value::text(v.ArchiveDate)); });

  p.step([&] { SchichtAuswahlAnzeigen(c); });

  // The table held belongs to the previous source: marked invalid, it is emptied on screen and
  // stays so until the new source delivers, also when the new source cannot be opened.
  p.step([&] { v.DataInvalid = kTrue; });
  p.step([&] {
    const Flag unused = kTrue;
    FehlerAnzeigen(c, unused);
  });
  p.step([&] { ui.ScrollBar.setVisible(true); });
  // The emptied table is drawn before the sources are reconnected; queued events of the old
  // objects may run here, while they are still connected.
  p.step([&] { platform.host.processPendingEvents(); });

  std::string source;
  p.step([&] { source = shiftSourceName(c); });
  p.step([&] { v.ShownShift = v.SelectedShift; });
  p.step([&] { v.ShownArchiveDate = v.ArchiveDate; });

  // The flags are set before the creation, so that a failed Open still leads to a Close next time.
  const bool shiftOpened = reconnect(
      p, platform, v.SchichtQmv, v.ShiftSourceOpen, kShiftFault, [&c] { SchichtQmv_OnNewData(c); },
      [&] { return source + kShiftRanges; });
  // Without its shift object no date and times come for the shift chosen: the ones shown belong to
  // the shift before, over a table that is empty now, and would pass for the chosen shift's.
  if (!shiftOpened) {
    for (forms::Label* label : {&ui.DatumAnzeige, &ui.ZeitAnzeige})
      p.step([&] {
        if (!label->captionIs("")) label->setCaption("");
      });
  }
  reconnect(
      p, platform, v.DatenQmv, v.DataSourceOpen, kDataFault, [&c] { DatenQmv_OnNewData(c); },
      [&]() -> std::string {
        if (!modeOf(v.Modus)) return "";  // opens nothing
        return source + statisticsRanges(c);
      });
}

}  // namespace qmv
