#pragma once
// The maker's error reporter: an outside object with ErrMessage and CloseMe. The file-backed
// reporter of this project appends each report to the panel project's log and to standard error.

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
// (created with its folder on first use) and to standard error.
class LogReporter : public Reporter {
 public:
  explicit LogReporter(std::filesystem::path logFile, bool alsoToStderr = true);
  void ErrMessage(double& number, std::string& description, std::string& source,
                  const std::string& reportText, bool firstReport) override;
  void CloseMe() override;

 private:
  std::filesystem::path logFile_;
  bool toStderr_;
};

}  // namespace qmv
