#include "data/shift_selection.h"

#include "control/control.h"
#include "data/shift_change.h"
#include "platform/text.h"

// Sections: shift keys and footer, shift key clicks, the archive dialog's result.
//
// Shift key states:            Pressed  Operable
//   the selected key             True     False, or True for the archive key while the archive
//                                                is available (another archived shift may be picked)
//   the other keys               False    True

namespace qmv {

namespace {

constexpr int kShiftKeys = 8, kArchiveKey = 8;
constexpr int kMachineKey = 9, kExitKey = 11, kConfiguredKeys = 10;

bool archiveAvailable(const StatusView& v) { return v.ArchivMaxAgeInDays != 0; }

}  // namespace

std::int16_t footerKeyCode(std::int16_t machine, int key) {
  return add16(add16(1000, mul16(100, machine)), static_cast<std::int16_t>(key));
}

// --- shift keys and footer ------------------------------------------------------------------------

void SchichtAuswahlAnzeigen(Control& c) {
  Procedure p(c.process.errors, "SchichtAuswahlAnzeigen");
  StatusView& v = c.view;
  Elements& ui = c.ui;
  const std::string& res = c.process.screen.ResolutionText;

  p.loop(1, kShiftKeys, [&](std::int16_t i) {
    forms::Key& key = ui.SchichtTaste(i);
    if (i == v.SelectedShift) {
      if (p.test([&] { return !key.pressed(); })) {
        p.step([&] { key.setPressed(true); });
        p.step([&] { key.setOperable(v.SelectedShift == kArchiveKey && archiveAvailable(v)); });
        p.step([&] { key.refresh(); });
      }
    } else if (p.test([&] { return key.pressed(); })) {
      p.step([&] { key.setPressed(false); });
      p.step([&] { key.setOperable(true); });
      p.step([&] { key.refresh(); });
    }
  });

  forms::Footer& footer = ui.Fusszeile;
  p.loop(1, kConfiguredKeys, [&](std::int16_t i) {
    const FooterKey& configured = v.FooterKeys(i - 1);
    if (configured.Enabled == 0) {
      p.step([&] { footer.setKeyPicture(i, "standard\\empty_" + res + ".gif"); });
      p.step([&] { footer.setKeyVisible(i, false); });
      return;
    }
    // A picture of blanks only leaves the key as it was.
    const std::string picture(trimBlanks(configured.Picture, " "));
    if (picture.empty()) return;
    if (i != kMachineKey) {
      p.step([&] { footer.setKeyPicture(i, picture); });
      p.step([&] { footer.setKeyVisible(i, true); });
      p.step([&] { footer.setKeyCode(i, footerKeyCode(v.MachineNumber, i)); });
      return;
    }
    // The machine key changes machines: only where there is more than one. A failed read leaves
    // its picture and visibility as they were.
    double machines = 0;
    p.step([&] {
      machines = toDouble(c.process.platform.variables.ReadVariable("parameter<.maschinenanzahl>"));
    });
    if (machines > 1) {
      p.step([&] {
        footer.setKeyPicture(i, "Standard\\Machinesymbol_" + v.MachinePrefix + "_" + res + ".gif");
      });
      p.step([&] { footer.setKeyVisible(i, true); });
    }
    p.step([&] { footer.setKeyCode(i, footerKeyCode(v.MachineNumber, i)); });
  });

  p.step([&] { footer.setKeyPicture(kExitKey, "Standard\\F_Exit_" + res + ".gif"); });
  p.step([&] { footer.setKeyVisible(kExitKey, true); });
  p.step([&] { footer.setKeyCode(kExitKey, footerKeyCode(v.MachineNumber, kExitKey)); });
}

// --- shift key clicks -----------------------------------------------------------------------------

void SchichtTaste_Click(Control& c, const std::int16_t& index) {
  Procedure p(c.process.errors, "SchichtTaste_Click");
  StatusView& v = c.view;
  forms::ShiftSelect& dialog = c.ui.QMVShiftSelect;
  const bool archive = index == kArchiveKey && archiveAvailable(v);

  // The key of the shift shown does nothing; the archive key opens the dialog again.
  if (index == v.SelectedShift && !archive) return;
  p.step([&] { v.PreviousShift = v.SelectedShift; });
  p.step([&] { v.SelectedShift = index; });

  if (archive) {
    // The data source is switched by the dialog's result, not now.
    p.step([&] { SchichtAuswahlAnzeigen(c); });
    p.step([&] { dialog.setSelection(v.ArchiveDate); });
    if (p.test([&] { return !dialog.prepared(); })) {
      p.step([&] { dialog.setMachineNumber(v.MachineNumber); });
      p.step([&] { dialog.setTypeAppendix(v.TypeAppendix); });
      p.step([&] { dialog.setArchivDir(v.ArchivDir); });
      p.step([&] { dialog.setDateFormat(v.DateFormat); });
      p.step([&] { dialog.setMachinePrefix(v.MachinePrefix); });
      p.step([&] { dialog.setPrepared(true); });
      const ScreenGeometry& s = c.process.screen;
      p.step([&] { dialog.setTop(dialog.top() * s.ScaleY); });
      // Centred on the screen.
      p.step([&] {
        dialog.setLeft((static_cast<float>(s.Resolution) * s.TwipsPerPixelX - dialog.width()) / 2);
      });
    }
    p.step([&] { dialog.setVisible(true); });
    p.step([&] { dialog.setActive(true); });
    return;
  }

  if (p.test([&] { return dialog.active(); })) p.step([&] { dialog.setActive(false); });
  if (p.test([&] { return dialog.visible(); })) p.step([&] { dialog.setVisible(false); });
  p.step([&] { NeueSchicht(c); });
}

// --- the archive dialog's result ------------------------------------------------------------------

void QMVShiftSelect_Ergebnis(Control& c, const std::string& result) {
  Procedure p(c.process.errors, "QMVShiftSelect_Ergebnis");
  StatusView& v = c.view;
  forms::ShiftSelect& dialog = c.ui.QMVShiftSelect;

  p.step([&] { dialog.setVisible(false); });
  p.step([&] { dialog.setActive(false); });

  if (result.empty()) {
    // Cancelled: the shift shown stays latched, and so does its data source. An archived shift
    // shown keeps its date, which the next reconnection (a mode change) opens again. The key
    // pressed before may be the archive key itself (pressed twice), so the shift shown decides.
    const std::int16_t shown = v.ShownShift != 0 ? v.ShownShift : v.PreviousShift;
    if (shown != kArchiveKey) p.step([&] { v.ArchiveDate.clear(); });
    if (shown == kArchiveKey && v.ShownShift != 0) p.step([&] { v.ArchiveDate = v.ShownArchiveDate; });
    p.step([&] { v.SelectedShift = shown; });
    p.step([&] { SchichtAuswahlAnzeigen(c); });
    return;
  }
  if (result.size() == 1) {
    // A live shift by its number; one character never selects the archive.
    p.step([&] { v.SelectedShift = toInt16(Value::text(result)); });
    p.step([&] { v.ArchiveDate = result; });
  } else {
    p.step([&] { v.ArchiveDate = result; });
  }
  p.step([&] { SchichtAuswahlAnzeigen(c); });
  p.step([&] { NeueSchicht(c); });
}

}  // namespace qmv
