/*
 * Turns a press of the print key into a PDF of the shift shown and, when a print command is
 * configured, into a process that is handed the file. printShown chooses the name, writeReport
 * reads the shift and writes it, and only an empty error text lets startCommand run. Results go
 * out as the signals reported and reportFailed. Started processes are tracked in running_, which
 * the process handlers, finishCommands and the destructor share.
 */
#include "report/panel_report.h"

#include <QDateTime>
#include <QProcess>
#include <algorithm>

#include "history/project_control.h"
#include "platform/fault.h"
#include "report/report_pdf.h"

namespace qmv::panel {

namespace {

// Getting the key itself back from LookupText counts as having no text, and the fallback is used.
QString textOf(const hmi::Texts& texts, const char* key, const char* fallback) {
  const std::string text = texts.LookupText(key);
  return QString::fromStdString(text != key ? text : std::string(fallback));
}

// The shift the panel shows, as a reader asks for it.
ViewChoice shownShift(const Control& c) {
  ViewChoice choice;
  // An archived shift needs both ShownShift 8 and a date. Any other value outside 1 to 7, or 8
  // without a date, falls back to shift 1.
  if (c.view.ShownShift == 8 && !c.view.ShownArchiveDate.empty())
    choice.archive = c.view.ShownArchiveDate;
  else
    choice.shift = c.view.ShownShift >= 1 && c.view.ShownShift <= 7 ? c.view.ShownShift : 1;
  return choice;
}

}  // namespace

PanelReport::~PanelReport() {
  // A command still printing goes on by itself.
  for (QProcess* process : running_) {
    // Disconnected so that no handler reaches this destroyed object. Without a parent the process
    // is spared the deletion of QObject children, which would kill the command.
    process->disconnect(this);
    process->setParent(nullptr);
  }
}

void PanelReport::setKey(int key, std::filesystem::path folder, std::string printCommand) {
  key_ = key;
  folder_ = std::move(folder);
  printCommand_ = std::move(printCommand);
}

std::filesystem::path PanelReport::fileName() const {
  const Control& c = runtime_.control();
  const ViewChoice choice = shownShift(c);
  std::string name =
      "report_M" + std::to_string(c.view.MachineNumber) + "_" +
      (choice.archive.empty() ? "shift" + std::to_string(choice.shift) : "archive" + choice.archive);
  name += "_" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path file = folder_ / (name + ".pdf");
  std::error_code ec;
  // Two presses within one second would share a name, so the second file gets -2 and the next -3.
  // With the error_code, a folder that cannot be examined counts as holding no such file and ends
  // the loop.
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder_ / (name + "-" + std::to_string(n) + ".pdf");
  return file;
}

void PanelReport::printShown() {
  const std::filesystem::path file = fileName();
  if (writeReport(file).empty() && !printCommand_.empty()) startCommand(file);
}

std::string PanelReport::writeReport(const std::filesystem::path& file) {
  const hmi::Texts& texts = runtime_.texts();
  const Control& c = runtime_.control();
  std::string error;
  QString message;
  try {
    // The panel's machine and language; its presets are never waited for on the GUI thread.
    history::ProjectControl reader(runtime_.project(), std::to_string(c.view.MachineNumber), texts.language(),
                                   std::chrono::milliseconds(0), "qmv-panel");
    const report::ShiftReport shift = report::readShiftReport(reader, shownShift(c));
    const bool any = std::any_of(shift.modes.begin(), shift.modes.end(),
                                 [](const report::ModeReport& m) { return m.rows.valid; });
    if (!any) {
      error = "the shift shown has no data to report";
      message =
          textOf(texts, "@QMV_ReportNoDataMessage.0",
                 "Nothing to print: the shift shown has no data. Wait until the shift delivers data, then "
                 "press the key again.");
    } else {
      // Beneath the project, no link leading out; a folder named outside it stays confined to itself.
      const std::filesystem::path project = std::filesystem::absolute(runtime_.project()).lexically_normal();
      const std::filesystem::path folder = std::filesystem::absolute(file).parent_path().lexically_normal();
      // Compares the normalized paths component by component. For project /a/b the folder /a/b/out
      // uses up all project components and is confined to /a/b, while /a/c is confined to itself.
      const auto [p, f] = std::mismatch(project.begin(), project.end(), folder.begin(), folder.end());
      report::writeReportPdf(shift, reader.runtime().texts(), file, p == project.end() ? project : folder);
    }
  } catch (const std::exception& e) {
    error = std::string("cannot write ") + e.what();
    message =
        textOf(texts, "@QMV_ReportFailed.0",
               "The report could not be written in the folder %1. Check the folder and the free space, then "
               "press the key again.")
            .arg(QString::fromStdString(file.parent_path().string()));
  }
  if (error.empty())
    emit reported(QString::fromStdString(file.string()));
  else
    emit reportFailed(QString::fromStdString("report " + file.string() + ": " + error), message);
  return error;
}

void PanelReport::startCommand(const std::filesystem::path& file) {
  // Quotes are honoured, so a program path with blanks can be given; a command of blanks alone
  // starts nothing.
  QStringList words = QProcess::splitCommand(QString::fromStdString(printCommand_));
  if (words.isEmpty()) return;
  const QString program = words.takeFirst();
  words << QString::fromStdString(file.string());
  const auto failed = [this, program](const QString& why) {
    const hmi::Texts& texts = runtime_.texts();
    emit reportFailed(
        QStringLiteral("print command %1: %2").arg(program, why),
        textOf(texts, "@QMV_PrintFailed.0",
               "The report was written but could not be printed: %1 (%2). Please check the printer "
               "and its program.")
            .arg(program, why));
  };
  auto* process = new QProcess(this);
  process->setProgram(program);
  process->setArguments(words);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  running_.push_back(process);
  // Taken off running_ before the deletion, so that finishCommands finds no dead pointer;
  // deleteLater, because the process is still emitting the signal being handled.
  const auto done = [this, process] {
    running_.erase(std::remove(running_.begin(), running_.end(), process), running_.end());
    process->deleteLater();
  };
  // After a failed start no finished signal follows, so the clean-up happens here. Other errors
  // are left to finished, or a crash would be reported twice.
  connect(process, &QProcess::errorOccurred, this, [process, failed, done](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    failed(process->errorString());
    done();
  });
  connect(process, &QProcess::finished, this, [failed, done](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit)
      failed(QStringLiteral("it ended abnormally"));
    else if (code != 0)
      failed(QStringLiteral("it ended with status %1").arg(code));
    done();
  });
  process->start();
}

void PanelReport::finishCommands(int waitMs) {
  // A copy, because waiting can run the handler that erases from running_; the search then skips
  // processes already dropped. waitMs counts for each command, so two commands can take twice as
  // long.
  const std::vector<QProcess*> running = running_;
  for (QProcess* process : running)
    if (std::find(running_.begin(), running_.end(), process) != running_.end())
      process->waitForFinished(waitMs);
}

}  // namespace qmv::panel
