#include "export/panel_export.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>

#include "platform/atomic_file.h"
#include "workbook/table_workbook.h"

namespace qmv::panel {

void PanelExport::setKey(int key, std::filesystem::path folder) {
  key_ = key;
  folder_ = std::move(folder);
}

void PanelExport::exportShown() {
  const TableRows rows = tableRows(runtime_.control());
  write(rows, fileName(rows));
}

std::filesystem::path PanelExport::fileName(const TableRows& rows) const {
  // Only what every file system takes: the archive's parentheses and anything else become "_".
  std::string name = rows.source;
  for (char& ch : name)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')) ch = '_';
  const char* const modes[] = {"alarms", "warnings", "rejects"};
  name += std::string("_") + (rows.modus >= 1 && rows.modus <= 3 ? modes[rows.modus - 1] : "table");
  name += "_" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path file = folder_ / (name + ".csv");
  // Two exports within a second keep both.
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder_ / (name + "-" + std::to_string(n) + ".csv");
  return file;
}

std::string PanelExport::exportTable(const std::filesystem::path& file) {
  return write(tableRows(runtime_.control()), file);
}

std::string PanelExport::write(const TableRows& rows, const std::filesystem::path& file) {
  std::string error;
  if (!rows.valid) {
    error = "the table of " + rows.source + " has no data to export";
  } else {
    try {
      AtomicWriteOptions options;
      options.createFolders = true;
      // Beneath the project, no link leading out; a folder the integrator named outside it stays
      // confined to itself.
      const std::filesystem::path project = std::filesystem::absolute(runtime_.project()).lexically_normal();
      const std::filesystem::path folder = std::filesystem::absolute(file).parent_path().lexically_normal();
      const auto [p, f] = std::mismatch(project.begin(), project.end(), folder.begin(), folder.end());
      options.confinedTo = {p == project.end() ? project : folder};
      const std::string language = runtime_.texts().language();
      writeFileAtomically(
          file, isWorkbookName(file.string()) ? tableWorkbook({rows}, language) : tableCsv(rows, language),
          options);
    } catch (const std::exception& e) {
      error = std::string("cannot write ") + e.what();
    }
  }
  if (error.empty())
    emit exported(QString::fromStdString(file.string()));
  else
    emit exportFailed(QString::fromStdString("export " + file.string() + ": " + error));
  return error;
}

}  // namespace qmv::panel
