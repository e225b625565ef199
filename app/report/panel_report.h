#pragma once
// The print key: a footer key configured to write the shift report of the shift shown (its
// machine, its live or archived shift, the panel's language) into a folder, under a name of the
// shift and the time, and to hand the file to a print command. The report is read on a runtime
// of its own, so the operator's page is never switched; the command runs beside the panel, never
// waited for on the GUI thread.

#include <QObject>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "host/panel_runtime.h"

class QProcess;

namespace qmv::panel {

class PanelReport : public QObject {
  Q_OBJECT

 public:
  explicit PanelReport(PanelRuntime& runtime) : runtime_(runtime) {}
  ~PanelReport() override;

  // Footer key `key` (1..10) writes the report into `folder`, then starts `printCommand` (words
  // split as QProcess splits a command, no shell) with the file as its last argument when it is
  // given; 0 for none.
  void setKey(int key, std::filesystem::path folder, std::string printCommand);
  int key() const { return key_; }
  // The print key's press.
  void printShown();
  // The report of the shift shown written to `file`; an error text when it cannot be, else empty.
  std::string writeReport(const std::filesystem::path& file);
  // Where the print key writes: report_<machine>_<shift>_<date-time>.pdf.
  std::filesystem::path fileName() const;
  // The print commands still running waited for, for a headless run that ends (none waits on a
  // window's GUI thread).
  void finishCommands(int waitMs = 30000);

 signals:
  void reported(const QString& file);
  // A report or its print command failed: the reason for the log, and what the operator is told.
  void reportFailed(const QString& reason, const QString& operatorMessage);

 private:
  void startCommand(const std::filesystem::path& file);

  PanelRuntime& runtime_;
  int key_ = 0;
  std::filesystem::path folder_;
  std::string printCommand_;
  std::vector<QProcess*> running_;
};

}  // namespace qmv::panel
