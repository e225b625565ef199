#include "platform/reporter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#include "platform/value.h"

namespace qmv {

namespace {
std::string timeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
  return b;
}
}  // namespace

LogReporter::LogReporter(std::filesystem::path logFile, bool alsoToStderr)
    : logFile_(std::move(logFile)), toStderr_(alsoToStderr) {}

void LogReporter::ErrMessage(double& number, std::string& description, std::string& source,
                             const std::string& reportText, bool firstReport) {
  const std::string line = timeStamp() + " | " + decimal(number) + " | " + description + " | " + source +
                           " | " + reportText + " | " + (firstReport ? "first" : "next");
  if (toStderr_) std::cerr << "qmv report: " << line << '\n';
  std::error_code ec;
  if (logFile_.has_parent_path()) std::filesystem::create_directories(logFile_.parent_path(), ec);
  std::ofstream out(logFile_, std::ios::app);
  if (out) out << line << '\n';
}

void LogReporter::CloseMe() {
  std::ofstream out(logFile_, std::ios::app);
  if (out) out << timeStamp() << " | reporter closed\n";
}

}  // namespace qmv
