/*
 * Backs the tests with a temporary project folder, a recording host and reporter, and a scripted
 * data library. Calls are noted in logs that the test can read after the reporter or data object
 * is gone, and a Fault is thrown where the test has switched a failure on or scripted no result.
 * TestPlatform joins these parts over a folder of its own.
 */
#include "support/fake_platform.h"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/fault.h"

namespace qmv::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // Two random numbers in the name keep test processes running side by side out of each other's
  // folders.
  path_ = fs::temp_directory_path() / ("qmv-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from the folder, and without them its contents could not be
  // deleted. The error codes keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& relative, const std::string& text) const {
  const fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  // Binary mode keeps \r\n as given on every platform. The temporary stream closes at the end of
  // the statement, so the text is in the file before the path is returned.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// A missing file reads as an empty string, just like an empty one.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string FakeHost::componentFileName() const {
  if (failComponentName) throw Fault(err::kObjectNotSet, "no component");
  return componentFile;
}

forms::PicturePtr FakeHost::loadPicture(const std::string& fullPath) {
  // Thrown before the path is recorded, so loadedPictures lists successful loads only.
  if (refusePictures || !fs::is_regular_file(fullPath)) throw Fault(err::kFileNotFound, "File not found");
  loadedPictures.push_back(fullPath);
  auto p = std::make_shared<forms::Picture>();
  p->path = fullPath;
  return p;
}

namespace {
// Holds the log by reference, so the ReportLog must outlive its reporters.
class RecordingReporter : public Reporter {
 public:
  explicit RecordingReporter(ReportLog& log) : log_(log) {}
  void ErrMessage(double& number, std::string& description, std::string& source, const std::string& text,
                  bool first) override {
    log_.calls.push_back({number, description, source, text, first});
  }
  void CloseMe() override { ++log_.closed; }

 private:
  ReportLog& log_;
};
}  // namespace

ReporterFactory ReportLog::factory() {
  // Captures the log's address, so the log must stay in place while the factory is in use.
  // failCreate is read at each creation and can be switched between them.
  return [this]() -> std::unique_ptr<Reporter> {
    if (failCreate) throw Fault(429, "ActiveX component can't create object");
    ++created;
    return std::make_unique<RecordingReporter>(*this);
  };
}

std::vector<std::string> ReportLog::procedures() const {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.text.substr(c.text.rfind("###") + 3));
  return out;
}

// If the first run adds 2 reports, the total must be 4 after the second.
std::size_t ReportLog::reportedOnEachRun(const std::function<void()>& run) {
  const std::size_t before = calls.size();
  run();
  const std::size_t once = calls.size() - before;
  EXPECT_GT(once, 0u);
  run();
  EXPECT_EQ(calls.size() - before, 2 * once);
  return once;
}

void FakeDataObject::Open(const std::string& item, std::int32_t, std::int32_t) {
  // Logged before the fault, so refused calls appear in the list too.
  log_->calls.push_back("Open " + item);
  if (log_->failOpen) throw Fault(err::kInvalidCall, "Open refused");
}

void FakeDataObject::Close() {
  log_->calls.push_back("Close");
  if (log_->failClose) throw Fault(err::kInvalidCall, "Close refused");
}

void FakeDataObject::GetData(std::int32_t kind, Table& result, std::int32_t order, std::int32_t,
                             std::int32_t) {
  log_->calls.push_back("GetData " + std::to_string(kind) + " " + std::to_string(order));
  auto it = log_->results.find(kind);
  if (it == log_->results.end()) throw Fault(err::kInvalidCall, "GetData refused");
  result = it->second;
}

std::unique_ptr<datalib::DataObject> FakeLibrary::create() {
  // A refused creation uses up no log: with failCreates at 1, the second attempt still gets
  // logs[0].
  if (failCreates > 0) {
    --failCreates;
    throw Fault(429, "ActiveX component can't create object");
  }
  if (static_cast<std::size_t>(created) >= logs.size())
    logs.push_back(std::make_shared<FakeDataObject::Log>());
  return std::make_unique<FakeDataObject>(logs[static_cast<std::size_t>(created++)]);
}

// files and paths take the folder's path, so dir must stay declared before them, and platform
// after the parts it is built from.
TestPlatform::TestPlatform()
    : files(dir.path()), paths(dir.path()), platform{host,  files, variables,        paths,
                                                     texts, data,  reports.factory()} {}

// Rows come entry by entry, but the table is indexed field first: with two fields, {{a, b}, {c}}
// puts c at (0, 1) and leaves (1, 1) empty. Values beyond `fields` are dropped.
Table makeTable(int fields, const std::vector<std::vector<Value>>& rows) {
  Table t(0, fields - 1, 0, static_cast<int>(rows.size()) - 1);
  for (std::size_t e = 0; e < rows.size(); ++e)
    for (std::size_t f = 0; f < rows[e].size() && static_cast<int>(f) < fields; ++f)
      t.at(static_cast<int>(f), static_cast<int>(e)) = rows[e][f];
  return t;
}

}  // namespace qmv::test
