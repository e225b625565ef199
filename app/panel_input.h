#pragma once
// What the operator's hand does on the page, as the maker's components turn it into the control's
// events: a key pressed, the scroll bar moved, a language chosen, the archive dialog answered, a
// footer key pressed. The window's presses, the scripted actions (--do) and the web view's presses
// all come through here, so a script does exactly what a finger does.
//
// The export of the table shown (every entry, as CSV) is here too: a footer key can be configured
// to make it, and the scripted action "export FILE" makes it.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "panel_runtime.h"

namespace qmv::panel {

class PanelInput : public QObject {
  Q_OBJECT

 public:
  PanelInput(PanelRuntime& runtime, std::string footerCommand);

  // A key's click, when it is usable (shown, enabled, operable); false when it was not.
  bool pressKey(const forms::Key& key);
  // The scroll bar to `position` (clamped to its range); its NeuePos when the position changed.
  void scrollTo(int position);
  // The header's language key: the texts switch and the header tells the control.
  void chooseLanguage(const std::string& language);
  // The archive dialog's OK (a selection) or Cancel (""); an open dialog closes either way.
  void answerArchive(const std::string& result);
  // A footer key: its code goes to the host (footerKeyPressed, and the footer command when one is
  // set); the exit key ends the panel, the control terminated first.
  void pressFooterKey(int key);
  // A press on `hit` of a painted page, the window's and the web view's alike: the event it stands
  // for. `archiveFirst` is the archive dialog's first row shown, which its arrows move by
  // `archiveRows` - 1. True when the page must be drawn again whole (another language, the dialog
  // scrolled), which the element model does not tell.
  bool press(const HitArea& hit, int& archiveFirst, int archiveRows);

  // Footer key `key` (1..10) exports the table shown into `folder`, under a name of its shift, mode
  // and time, instead of handing its code to the host; 0 for none.
  void setExportKey(int key, std::filesystem::path folder);
  int exportKey() const { return exportKey_; }
  // Writes every entry of the table shown as CSV to `file` (replaced whole); an error text when the
  // table has no data or the file cannot be written, else empty.
  std::string exportTable(const std::filesystem::path& file);
  // Where the export key writes the export of `rows`: <shift's sheet>_<mode>_<date-time>.csv.
  std::filesystem::path exportFileName(const TableRows& rows) const;

 signals:
  // A footer key's code (1000 + 100 x machine + key), the exit key's too.
  void footerKeyPressed(int code);
  void exitRequested();
  // An export written, or one that failed with the reason.
  void exported(const QString& file);
  void exportFailed(const QString& reason);

 private:
  std::string writeExport(const TableRows& rows, const std::filesystem::path& file);

  PanelRuntime& runtime_;
  std::string footerCommand_;
  int exportKey_ = 0;
  std::filesystem::path exportFolder_;
};

}  // namespace qmv::panel
