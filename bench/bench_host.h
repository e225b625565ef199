#pragma once
// The benchmarks' host: a Process and one Control over the real sheet library, with a host that
// confirms every message box at once and draws nothing. Reports are counted so that a benchmark
// can refuse figures from a run that failed.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "control/control.h"
#include "platform/datalib/sheet_library.h"

namespace qmv::bench {

class BenchHost : public Host {
 public:
  void messageBox(const std::string&) override { ++messages; }
  void processPendingEvents() override {}
  float twipsPerPixelX() const override { return 15; }
  float twipsPerPixelY() const override { return 15; }
  std::string componentFileName() const override { return "QMV_VazezeDur.ocx"; }
  forms::PicturePtr loadPicture(const std::string&) override {
    throw Fault(err::kFileNotFound, "File not found");
  }
  int messages = 0;
};

class CountingReporter : public Reporter {
 public:
  explicit CountingReporter(int& count) : count_(count) {}
  void ErrMessage(double&, std::string&, std::string&, const std::string&, bool) override { ++count_; }
  void CloseMe() override {}

 private:
  int& count_;
};

// A folder of its own below the temporary folder, removed with the object.
struct BenchFolder {
  BenchFolder() {
    // The process id as well: two runs under valgrind place their folders at the same address.
    path = std::filesystem::temp_directory_path() / ("qmv-bench-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path / "data");
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

struct BenchPlatform {
  BenchPlatform()
      : files(folder.path), paths(folder.path), data(folder.path / "data"), platform{host,
                                                                                     files,
                                                                                     variables,
                                                                                     paths,
                                                                                     texts,
                                                                                     data,
                                                                                     [this] { return std::make_unique<CountingReporter>(reports); }} {}
  BenchFolder folder;
  BenchHost host;
  Files files;
  hmi::Variables variables;
  hmi::PathResolver paths;
  hmi::Texts texts;
  datalib::SheetLibrary data;
  int reports = 0;
  Platform platform;
};

}  // namespace qmv::bench
