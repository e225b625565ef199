/*
 * Takes the rows of the table shown and writes them to a file as CSV or a workbook. The footer
 * key's path builds a dated name in its folder first, the scripted path brings its own file; both
 * end in `write`, which turns failures into an error text and emits one of the two signals.
 */
#include "export/panel_export.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "platform/atomic_file.h"
#include "workbook/table_workbook.h"

namespace qmv::panel {

void PanelExport::setKey(int key, std::filesystem::path folder) {
  key_ = key;
  folder_ = std::move(folder);
}

void PanelExport::exportShown() {
  // One reading of the table serves both name and content, so the two cannot disagree.
  const TableRows rows = tableRows(runtime_.control());
  write(rows, fileName(rows));
}

std::filesystem::path PanelExport::fileName(const TableRows& rows) const {
  // Only what every file system takes: the archive's parentheses and anything else become "_".
  std::string name = rows.source;
  // Works byte by byte: "12(3)" becomes "12_3_". The cast matters, since `isalnum` is undefined
  // for negative char values.
  for (char& ch : name)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')) ch = '_';
  const char* const modes[] = {"alarms", "warnings", "rejects"};
  // Mode 1 picks index 0, "alarms"; a mode outside 1..3, such as 0 or 4, gives "table" instead of
  // reading past the array.
  name += std::string("_") + (rows.modus >= 1 && rows.modus <= 3 ? modes[rows.modus - 1] : "table");
  name += "_" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path file = folder_ / (name + ".csv");
  // Two exports within a second keep both.
  std::error_code ec;
  // The first clash gets "-2", the next "-3". With `ec`, a failed check counts as not existing and
  // ends the loop without throwing; the write then reports the trouble.
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder_ / (name + "-" + std::to_string(n) + ".csv");
  return file;
}

std::string PanelExport::exportTable(const std::filesystem::path& file) {
  return write(tableRows(runtime_.control()), file);
}

namespace {

// A text of the project's language system, `fallback` where the project has none for `key`.
QString textOf(const hmi::Texts& texts, const char* key, const char* fallback) {
  // A lookup that gives back the key itself counts as no text.
  const std::string text = texts.LookupText(key);
  return QString::fromStdString(text != key ? text : std::string(fallback));
}

// Why a file could not be written, as an operator can act on it.
QString causeOf(const hmi::Texts& texts, const std::error_code& code) {
  // `std::errc` has no value for an exceeded quota, so the raw number is compared.
  if (code == std::errc::no_space_on_device || code.value() == EDQUOT)
    return textOf(texts, "@QMV_CauseFull.0", "the storage is full");
  if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
      code == std::errc::read_only_file_system)
    return textOf(texts, "@QMV_CauseAccess.0", "no permission to write there");
  return textOf(texts, "@QMV_CauseOther.0", "write error");
}

}  // namespace

std::string PanelExport::write(const TableRows& rows, const std::filesystem::path& file) {
  std::string error;
  QString message;
  const hmi::Texts& texts = runtime_.texts();
  if (!rows.valid) {
    error = "the table of " + rows.source + " has no data to export";
    message = textOf(texts, "@QMV_ExportNoData.0",
                     "Nothing to export: the table shows no data. Wait until the shift delivers data, then "
                     "press the key again.");
  } else {
    try {
      AtomicWriteOptions options;
      options.createFolders = true;
      // Beneath the project, no link leading out; a folder the integrator named outside it stays
      // confined to itself.
      const std::filesystem::path project = std::filesystem::absolute(runtime_.project()).lexically_normal();
      const std::filesystem::path folder = std::filesystem::absolute(file).parent_path().lexically_normal();
      // Compares whole path components: for project /a/p, the folder /a/p/out runs through all of
      // the project and is confined to it, while /a/pq differs at the last component and is
      // confined to itself.
      const auto [p, f] = std::mismatch(project.begin(), project.end(), folder.begin(), folder.end());
      options.confinedTo = {p == project.end() ? project : folder};
      const std::string language = runtime_.texts().language();
      writeFileAtomically(
          file, isWorkbookName(file.string()) ? tableWorkbook({rows}, language) : tableCsv(rows, language),
          options);
    } catch (const std::exception& e) {
      error = std::string("cannot write ") + e.what();
      // Any other exception leaves a null pointer here and an empty code, which `causeOf` words as
      // a plain write error.
      const auto* system = dynamic_cast<const std::system_error*>(&e);
      message =
          textOf(texts, "@QMV_ExportFailed.0",
                 "Export failed: no file can be written in the folder %1 (%2). Check the folder and the "
                 "free space, then press the key again.")
              .arg(QString::fromStdString(file.parent_path().string()),
                   causeOf(texts, system ? system->code() : std::error_code()));
    }
  }
  if (error.empty())
    emit exported(QString::fromStdString(file.string()));
  else
    emit exportFailed(QString::fromStdString("export " + file.string() + ": " + error), message);
  return error;
}

}  // namespace qmv::panel
