#pragma once
// The maker's error reporter: an outside object with ErrMessage and CloseMe. The file-backed
// reporter of this project appends each report to the panel project's log and to standard error.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qmv {

class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void ErrMessage(double& number, std::string& description, std::string& source,
                          const std::string& reportText, bool firstReport) = 0;
  virtual void CloseMe() = 0;
};

// Creates the reporter at the first report of a process; may throw when it cannot.
using ReporterFactory = std::function<std::unique_ptr<Reporter>()>;

// Appends "time stamp | number | description | source | report text | first" lines to `logFile`
// (created with its folder on first use) and to standard error. A report repeated word for word
// is written once, and its repeats as "... and N more times" when another report comes, the
// reporter closes, or a minute has passed; so a flood of one report neither fills the log nor
// hides the next distinct one. The folder is opened for each write beneath the folder it stood in
// at start, never through a link leading out of it. Past `maxBytes` the log moves to "<log>.1" (the older
// ones to .2 and .3, the oldest dropped) and a new one begins.
class LogReporter : public Reporter {
 public:
  static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;
  static constexpr int kKeptLogs = 3;

  explicit LogReporter(std::filesystem::path logFile, bool alsoToStderr = true,
                       std::uintmax_t maxBytes = kMaxBytes);
  ~LogReporter() override;
  void ErrMessage(double& number, std::string& description, std::string& source,
                  const std::string& reportText, bool firstReport) override;
  void CloseMe() override;

 private:
  void write(const std::string& line);
  void flushRepeats();

  std::filesystem::path logFile_;
  std::filesystem::path folder_;      // the log's folder, absolute
  std::filesystem::path confinedTo_;  // the folder it stands in, as it was at start
  bool toStderr_;
  std::uintmax_t maxBytes_;
  std::string last_;  // the last report written, without its time and first flag
  long repeats_ = 0;  // of it since, not written yet
  std::chrono::steady_clock::time_point repeatsSince_;
};

}  // namespace qmv
