/*
 * Translates presses into changes of the control's elements and the events that go with them.
 * press maps a painted hit area to one of the specific methods, which scripted actions call
 * directly. Those methods work on the elements of the shared PanelRuntime, raise the element's
 * event where somebody listens, and call notifyChanged so that the page follows. Faults of an
 * element that refuses to be read or set are reported and do not stop the panel.
 */
#include "input/panel_input.h"

#include <QProcess>
#include <algorithm>

#include "host/panel_faults.h"
#include "platform/fault.h"

namespace qmv::panel {

namespace {

constexpr int kExitKey = forms::Footer::kKeys;

}  // namespace

// The runtime and the exports are kept by reference and pointer, not owned, so both must outlive
// this object.
PanelInput::PanelInput(PanelRuntime& runtime, std::string footerCommand, PanelExport* exports)
    : runtime_(runtime), footerCommand_(std::move(footerCommand)), exports_(exports) {}

// There is room for one key: a second call replaces the first key and its action.
void PanelInput::setKeyAction(int key, std::function<void()> action) {
  actionKey_ = key;
  keyAction_ = std::move(action);
}

bool PanelInput::pressKey(const forms::Key& key) {
  // A key that cannot tell its state is pressable, as the maker's key is by default.
  bool usable = true;
  try {
    usable = key.usable();
  } catch (const Fault& fault) {
    reportPanelFault("pressing " + key.name(), fault);
  }
  if (usable) key.click();
  // Announced even when the key was not usable and no click was made.
  runtime_.notifyChanged();
  return usable;
}

void PanelInput::scrollTo(int position) {
  forms::ScrollBar& bar = runtime_.control().ui.ScrollBar;
  try {
    // A table shorter than the page counts as kRows long, which keeps the upper limit at 1 or
    // more, as std::clamp needs. A range of kRows + 5 allows positions 1 to 6.
    const int range = std::max<int>(kRows, bar.range());
    const int pos = std::clamp(position, 1, range - kRows + 1);
    if (pos != bar.position()) {
      // The bar takes the position before the event, so a listener that reads it back finds the
      // new one. If the bar refuses, the event is not raised.
      bar.setPosition(static_cast<std::int16_t>(pos));
      if (bar.onNeuePos) bar.onNeuePos(static_cast<std::int16_t>(pos));
      runtime_.notifyChanged();
    }
  } catch (const Fault& fault) {
    // The bar refused its position: the maker's control stays where it was.
    reportPanelFault("scrolling", fault);
  }
}

void PanelInput::chooseLanguage(const std::string& language) {
  if (language != runtime_.texts().language()) {
    // The texts switch before the event, so that a listener looking up texts already gets the new
    // language.
    runtime_.texts().setLanguage(language);
    forms::Header& header = runtime_.control().ui.Header;
    if (header.onSpracheGeandert) header.onSpracheGeandert(0);
    runtime_.notifyChanged();
  }
}

void PanelInput::answerArchive(const std::string& result) {
  forms::ShiftSelect& dialog = runtime_.control().ui.QMVShiftSelect;
  if (dialog.onErgebnis) {
    dialog.onErgebnis(result);
  } else {
    // Nobody listens: the dialog at least closes again.
    try {
      dialog.setVisible(false);
    } catch (const Fault& fault) {
      reportPanelFault("closing the archive dialog", fault);
    }
  }
  runtime_.notifyChanged();
}

void PanelInput::pressFooterKey(int key) {
  std::int16_t code = 0;
  try {
    // A key not in use on the machine is not there to press, whoever asks.
    if (!runtime_.control().ui.Fusszeile.keyVisible(key)) return;
    code = runtime_.control().ui.Fusszeile.keyCode(key);
  } catch (const Fault& fault) {
    reportPanelFault("reading footer key " + std::to_string(key), fault);
    return;
  }
  // The exit key is left out here and below, so that neither an export nor an action set on it can
  // take away the way out. Both branches return before the code is handed on.
  if (exports_ && key == exports_->key() && key != kExitKey) {
    exports_->exportShown();
    return;
  }
  if (keyAction_ && key == actionKey_ && key != kExitKey) {
    keyAction_();
    return;
  }
  emit footerKeyPressed(code);
  if (key == kExitKey) {
    // The control ends before exitRequested, so a receiver that closes the panel finds it already
    // terminated. The footer command is not started for this key.
    runtime_.terminate();
    emit exitRequested();
    return;
  }
  if (footerCommand_.empty()) return;
  // The command's own words and the code as one more argument, never through a shell.
  QStringList words = QProcess::splitCommand(QString::fromStdString(footerCommand_));
  if (words.isEmpty()) return;
  const QString program = words.takeFirst();
  words << QString::number(code);
  // The operator pressed the key in vain: tell him on the panel, not only in a log.
  if (!QProcess::startDetached(program, words)) {
    const std::string text = runtime_.texts().LookupText("@QMV_CommandFailed.0");
    // A lookup that gives back the key itself means the project has no such text, and the built-in
    // English one is used.
    const QString message =
        text != "@QMV_CommandFailed.0"
            ? QString::fromStdString(text)
            : QStringLiteral(
                  "The key could not start its program %1. Please check that it is installed (code %2).");
    runtime_.host().messageBox(message.arg(program, QString::number(code)).toStdString());
  }
}

bool PanelInput::press(const HitArea& hit, int& archiveFirst, int archiveRows) {
  Control& c = runtime_.control();
  // An unreadable position counts as 1, so a step up is then clamped back to 1 and a step down
  // goes to 2.
  const auto position = [&] {
    try {
      return static_cast<int>(c.ui.ScrollBar.position());
    } catch (const Fault& fault) {
      reportPanelFault("scrolling", fault);
      return 1;
    }
  };
  switch (hit.action) {
    case HitArea::Action::Key:
      if (const forms::Key* key = forms::as<forms::Key>(*hit.element)) pressKey(*key);
      return false;
    case HitArea::Action::ScrollUp:
      scrollTo(position() - 1);
      return false;
    case HitArea::Action::ScrollDown:
      scrollTo(position() + 1);
      return false;
    case HitArea::Action::PageUp:
      // A full page: from position 1 the next page starts at 1 + kRows. scrollTo clamps whatever
      // overshoots at either end.
      scrollTo(position() - kRows);
      return false;
    case HitArea::Action::PageDown:
      scrollTo(position() + kRows);
      return false;
    case HitArea::Action::Language:
      chooseLanguage(hit.text);
      return true;
    case HitArea::Action::FooterKey:
      pressFooterKey(hit.index);
      return false;
    case HitArea::Action::ArchivePick:
      // The dialog's own choice, until OK hands it to the control.
      try {
        c.ui.QMVShiftSelect.setSelection(hit.text);
      } catch (const Fault& fault) {
        reportPanelFault("choosing an archived shift", fault);
      }
      runtime_.notifyChanged();
      return false;
    case HitArea::Action::ArchiveUp:
      // One row less than a page keeps a row in view: with 10 rows the step is 9, and the old top
      // row becomes the bottom one.
      archiveFirst -= archiveRows - 1;
      return true;
    case HitArea::Action::ArchiveDown:
      archiveFirst += archiveRows - 1;
      return true;
    case HitArea::Action::ArchiveOk:
      // Back to the top, so that the next opening does not start at the old place.
      archiveFirst = 0;
      answerArchive(hit.text);
      return false;
    case HitArea::Action::ArchiveCancel:
      archiveFirst = 0;
      answerArchive("");
      return false;
    // These have no event of their own here, so nothing changes and no redraw is asked for.
    case HitArea::Action::Modal:
    case HitArea::Action::Thumb:
    case HitArea::Action::MessageOk:
      break;
  }
  return false;
}

}  // namespace qmv::panel
