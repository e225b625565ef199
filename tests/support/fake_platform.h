#pragma once
// The null host of the tests: a fake Host that records message boxes, a recording reporter, a
// scripted data library whose objects can refuse any call, and a temporary panel project folder.
// ControlFixture builds a fresh Process and one Control on them, so no state leaks between tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/control.h"
#include "platform/datalib/data_object.h"

namespace qmv::test {

// A folder below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to `relative` (folders created); returns the full path.
  std::filesystem::path write(const std::string& relative, const std::string& text) const;
  std::string read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

class FakeHost : public Host {
 public:
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void processPendingEvents() override {
    ++pendingEventRuns;
    if (onPendingEvents) onPendingEvents();
  }
  float twipsPerPixelX() const override { return twipsX; }
  float twipsPerPixelY() const override { return twipsY; }
  std::string componentFileName() const override;
  // Loads any existing file as a picture; a missing file (or refusePictures) fails.
  forms::PicturePtr loadPicture(const std::string& fullPath) override;

  std::vector<std::string> messages;
  int pendingEventRuns = 0;
  std::function<void()> onPendingEvents;
  float twipsX = 15, twipsY = 15;
  std::string componentFile = "C:\\Programme\\Tovin\\QMV_VazezeDur.ocx";
  bool failComponentName = false;
  bool refusePictures = false;
  std::vector<std::string> loadedPictures;
};

struct ReportCall {
  double number;
  std::string description, source, text;
  bool first;
};

// Every reporter it creates appends to the same list, so tests see the whole process's reports.
struct ReportLog {
  std::vector<ReportCall> calls;
  int created = 0;
  int closed = 0;
  bool failCreate = false;
  ReporterFactory factory();
  // Procedure names of the reports, in order (the text after the last "###").
  std::vector<std::string> procedures() const;
  // The reports one call of `run` adds, checking that it adds some and that a second call adds as
  // many again: what a procedure keeps between calls must not hide a failure.
  std::size_t reportedOnEachRun(const std::function<void()>& run);
};

// A data object whose results and failures the test scripts.
class FakeDataObject : public datalib::DataObject {
 public:
  struct Log {
    std::vector<std::string> calls;  // "Open item", "Close", "GetData kind order"
    std::map<int, Table> results;    // per kind; a kind without result fails GetData
    bool failOpen = false, failClose = false;
    int alive = 0;
  };
  explicit FakeDataObject(std::shared_ptr<Log> log) : log_(std::move(log)) { ++log_->alive; }
  ~FakeDataObject() override { --log_->alive; }
  void Open(const std::string& item, std::int32_t a, std::int32_t b) override;
  void Close() override;
  void GetData(std::int32_t kind, Table& result, std::int32_t order, std::int32_t one,
               std::int32_t zero) override;

 private:
  std::shared_ptr<Log> log_;
};

class FakeLibrary : public datalib::Library {
 public:
  std::unique_ptr<datalib::DataObject> create() override;
  std::vector<std::string> sources() const override { return sourceNames; }
  std::vector<std::string> sourceNames;
  // Objects get their log in creation order: first object created uses logs[0], and so on; when
  // the list runs out, a fresh log is added.
  std::vector<std::shared_ptr<FakeDataObject::Log>> logs;
  int failCreates = 0;  // the next n creations fail
  int created = 0;
};

// A panel project in a temporary folder with its Files, HMI runtime and texts.
struct TestPlatform {
  TestPlatform();
  TempDir dir;
  FakeHost host;
  Files files;
  hmi::Variables variables;
  hmi::PathResolver paths;
  hmi::Texts texts;
  FakeLibrary data;
  ReportLog reports;
  Platform platform;
};

struct ControlFixture : ::testing::Test {
  ControlFixture() : process(tp.platform), control(process) { control.ui.journal.enabled = true; }
  TestPlatform tp;
  Process process;
  Control control;
  StatusView& view() { return control.view; }
  Elements& ui() { return control.ui; }
};

// A table with bounds (0..fields-1, 0..entries-1) filled row by row from `rows` (one vector of
// field values per entry); missing values stay empty.
Table makeTable(int fields, const std::vector<std::vector<Value>>& rows);
inline Value num(double v) { return Value::dbl(v); }

}  // namespace qmv::test
