#include "platform/reporter.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#include "platform/value.h"

namespace qmv {

namespace fs = std::filesystem;

namespace {

std::string timeStamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
  return b;
}

constexpr auto kRepeatsShownEvery = std::chrono::minutes(1);

}  // namespace

LogReporter::LogReporter(fs::path logFile, bool alsoToStderr, std::uintmax_t maxBytes)
    : logFile_(std::move(logFile)), toStderr_(alsoToStderr), maxBytes_(maxBytes) {}

LogReporter::~LogReporter() { flushRepeats(); }

void LogReporter::ErrMessage(double& number, std::string& description, std::string& source,
                             const std::string& reportText, bool firstReport) {
  const std::string report = decimal(number) + " | " + description + " | " + source + " | " + reportText;
  if (report == last_) {
    if (repeats_++ == 0) repeatsSince_ = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - repeatsSince_ >= kRepeatsShownEvery) flushRepeats();
    return;
  }
  flushRepeats();
  last_ = report;
  write(timeStamp() + " | " + report + " | " + (firstReport ? "first" : "next"));
}

void LogReporter::CloseMe() {
  flushRepeats();
  last_.clear();
  write(timeStamp() + " | reporter closed");
}

void LogReporter::flushRepeats() {
  if (repeats_ == 0) return;
  write(timeStamp() + " | ... and " + std::to_string(repeats_) + " more times");
  repeats_ = 0;
}

void LogReporter::write(const std::string& line) {
  if (toStderr_) std::cerr << "qmv report: " << line << '\n';
  std::error_code ec;
  if (logFile_.has_parent_path()) fs::create_directories(logFile_.parent_path(), ec);
  const std::uintmax_t size = fs::file_size(logFile_, ec);
  if (!ec && size + line.size() + 1 > maxBytes_) {
    // The oldest goes, each other moves one place on.
    const auto kept = [&](int k) { return fs::path(logFile_.string() + "." + std::to_string(k)); };
    fs::remove(kept(kKeptLogs), ec);
    for (int k = kKeptLogs - 1; k >= 1; --k) fs::rename(kept(k), kept(k + 1), ec);
    fs::rename(logFile_, kept(1), ec);
  }
  std::ofstream out(logFile_, std::ios::app);
  if (out) out << line << '\n';
}

}  // namespace qmv
