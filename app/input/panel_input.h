#pragma once
// What the operator's hand does on the page, as the maker's components turn it into the control's
// events: a key pressed, the scroll bar moved, a language chosen, the archive dialog answered, a
// footer key pressed. The window's presses, the scripted actions (--do) and the web view's presses
// all come through here, so a script does exactly what a finger does.

#include <QObject>
#include <functional>
#include <string>

#include "export/panel_export.h"
#include "host/panel_runtime.h"
#include "input/hit_area.h"

namespace qmv::panel {

class PanelInput : public QObject {
  Q_OBJECT

 public:
  // `exports`: what the export key does, when the panel has one.
  PanelInput(PanelRuntime& runtime, std::string footerCommand, PanelExport* exports = nullptr);

  // Footer key `key` runs `action` instead of handing its code on (the print key, which a room
  // above this one makes); 0 for none.
  void setKeyAction(int key, std::function<void()> action);

  // A key's click, when it is usable (shown, enabled, operable); false when it was not.
  bool pressKey(const forms::Key& key);
  // The scroll bar to `position` (clamped to its range); its NeuePos when the position changed.
  void scrollTo(int position);
  // The header's language key: the texts switch and the header tells the control.
  void chooseLanguage(const std::string& language);
  // The archive dialog's OK (a selection) or Cancel (""); an open dialog closes either way.
  void answerArchive(const std::string& result);
  // A footer key: its code goes to the host (footerKeyPressed, and the footer command when one is
  // set), or the export key exports, or the key given an action runs it; the exit key ends the panel, the
  // control terminated first.
  void pressFooterKey(int key);
  // A press on `hit` of a painted page, the window's and the web view's alike: the event it stands
  // for. `archiveFirst` is the archive dialog's first row shown, which its arrows move by
  // `archiveRows` - 1. True when the page must be drawn again whole (another language, the dialog
  // scrolled), which the element model does not tell.
  bool press(const HitArea& hit, int& archiveFirst, int archiveRows);

 signals:
  // A footer key's code (1000 + 100 x machine + key), the exit key's too.
  void footerKeyPressed(int code);
  void exitRequested();

 private:
  PanelRuntime& runtime_;
  std::string footerCommand_;
  PanelExport* exports_;
  int actionKey_ = 0;
  std::function<void()> keyAction_;
};

}  // namespace qmv::panel
