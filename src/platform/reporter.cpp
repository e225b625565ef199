/*
 * Turns error reports into log lines, folding a run of equal reports into one line and a count.
 * ErrMessage compares each report with last_ and either raises repeats_ or goes through
 * flushRepeats to write. CloseMe and the destructor flush too, so a pending count is written
 * before the object goes. File output passes through write, which rotates the log if needed and
 * then appends; a failure there drops the line without telling the caller.
 */
#include "platform/reporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#include "platform/confined_open.h"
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
    : logFile_(std::move(logFile)), toStderr_(alsoToStderr), maxBytes_(maxBytes) {
  std::error_code ec;
  folder_ = fs::absolute(logFile_, ec).parent_path();
  // Where the log's folder stands, resolved now: the bound of every later write.
  confinedTo_ = fs::weakly_canonical(folder_.parent_path(), ec);
  if (ec) confinedTo_ = folder_.parent_path();
}

LogReporter::~LogReporter() { flushRepeats(); }

void LogReporter::ErrMessage(double& number, std::string& description, std::string& source,
                             const std::string& reportText, bool firstReport) {
  const std::string report = decimal(number) + " | " + description + " | " + source + " | " + reportText;
  if (report == last_) {
    // The minute runs from the first repeat and is looked at only when another arrives: repeats at
    // 0, 30 and 60 s give "... and 3 more times" at the third. last_ stays, so counting then
    // starts over.
    if (repeats_++ == 0) repeatsSince_ = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - repeatsSince_ >= kRepeatsShownEvery) flushRepeats();
    return;
  }
  // Before last_ changes, so that the count stands below the report it belongs to.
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
  // The log's folder is opened anew for each line, beneath the folder it stood in at start: one
  // replaced meanwhile by a link leading out receives nothing.
  const PinnedFolder folder = pinFolder(folder_, {confinedTo_}, true);
  if (!folder.valid()) {
    if (toStderr_) std::cerr << "qmv report: not written to the log: " << folder.error << '\n';
    return;
  }
  const std::string name = logFile_.filename().string();
  struct stat st {};
  // A missing log skips the rotation. With maxBytes_ 100 and 90 bytes stored, a 9-character line
  // and its newline still fit; 10 characters rotate.
  if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      static_cast<std::uintmax_t>(st.st_size) + line.size() + 1 > maxBytes_) {
    // The oldest goes, each other moves one place on.
    const auto kept = [&](int k) { return name + "." + std::to_string(k); };
    ::unlinkat(folder.fd(), kept(kKeptLogs).c_str(), 0);
    // From the highest number down, .2 to .3 before .1 to .2, since a rename replaces its target.
    for (int k = kKeptLogs - 1; k >= 1; --k)
      ::renameat(folder.fd(), kept(k).c_str(), folder.fd(), kept(k + 1).c_str());
    ::renameat(folder.fd(), name.c_str(), folder.fd(), kept(1).c_str());
  }
  const int fd =
      ::openat(folder.fd(), name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + '\n';
  // A write may take only part of the text, so the loop resumes at `done`.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace qmv
