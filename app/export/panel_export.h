#pragma once
// The export of the table shown (every entry, as CSV) from the panel: a footer key can be
// configured to make it into a folder, under a name of its shift, mode and time, and the scripted
// action "export FILE" makes it into a file (a workbook when FILE ends in ".xlsx").

#include <QObject>
#include <QString>
#include <filesystem>
#include <string>

#include "data/table_rows.h"
#include "host/panel_runtime.h"

namespace qmv::panel {

class PanelExport : public QObject {
  Q_OBJECT

 public:
  explicit PanelExport(PanelRuntime& runtime) : runtime_(runtime) {}

  // Footer key `key` (1..10) exports the table shown into `folder` instead of handing its code to
  // the host; 0 for none.
  void setKey(int key, std::filesystem::path folder);
  int key() const { return key_; }
  // The export key's press: the table shown into the folder.
  void exportShown();
  // Writes every entry of the table shown as CSV to `file` (replaced whole), or as a workbook of one
  // sheet when its name ends in ".xlsx"; an error text when the table has no data or the file
  // cannot be written, else empty.
  std::string exportTable(const std::filesystem::path& file);
  // Where the export key writes the export of `rows`: <shift's sheet>_<mode>_<date-time>.csv.
  std::filesystem::path fileName(const TableRows& rows) const;

 signals:
  // An export written, or one that failed: the reason for the log, and what the operator is told
  // in his language (what happened and what to do, no temporary file's name).
  void exported(const QString& file);
  void exportFailed(const QString& reason, const QString& operatorMessage);

 private:
  std::string write(const TableRows& rows, const std::filesystem::path& file);

  PanelRuntime& runtime_;
  int key_ = 0;
  std::filesystem::path folder_;
};

}  // namespace qmv::panel
