/*
 * Builds the panel's pieces over one project folder, takes the control through a single life and
 * hands back its table rows. The library's wake-up does no more than set a flag, which settle()
 * turns into rounds of dispatching once the control is shown. Process and control rest on the
 * platform, which refers to the members built before it, so construction and teardown must keep
 * that order.
 */
#include "export_runtime.h"

#include <iostream>
#include <system_error>

#include "platform/fault.h"
#include "platform/reporter.h"

namespace qmv::tools {

namespace fs = std::filesystem;

void HeadlessHost::messageBox(const std::string& text) {
  std::cerr << "qmv-export: message: " << text << '\n';
}

std::string HeadlessHost::componentFileName() const { return (projectRoot_ / "QMV_VazezeDur.ocx").string(); }

forms::PicturePtr HeadlessHost::loadPicture(const std::string& fullPath) {
  std::error_code ec;
  if (!fs::is_regular_file(fullPath, ec)) throw Fault(err::kFileNotFound, "File not found: " + fullPath);
  auto picture = std::make_shared<forms::Picture>();
  picture->path = fullPath;
  return picture;
}

namespace {

fs::path absolutePath(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

}  // namespace

// The same pieces, confined to the project the same way, as the panel's runtime sets up.
ExportRuntime::ExportRuntime(const ExportConfig& config)
    : project_(absolutePath(config.project)),
      choice_(config.choice),
      host_(project_),
      files_(project_),
      paths_(project_) {
  files_.setDriveRoot('C', project_ / "drive_c");
  files_.setDriveRoot('D', project_ / "drive_d");
  variables_.emplace(inProject(project_ / "hmi_variables.txt"));
  library_.emplace(inProject(project_ / "Data"), project_);
  // A refused folder comes back as an empty path, and the texts are then left unloaded.
  if (const fs::path texts = inProject(project_ / "texts"); !texts.empty()) texts_.loadFolder(texts);
  if (!config.language.empty()) texts_.setLanguage(config.language);
  library_->wakeUp = [this] { pending_ = true; };

  // The reporter factory below copies this path, since it can be called after the constructor has
  // returned.
  const fs::path log = inProject(project_ / "log" / "qmv-errors.log");
  platform_ = std::make_unique<Platform>(Platform{host_, files_, *variables_, paths_, texts_, *library_,
                                                  [log] { return std::make_unique<LogReporter>(log); }});
  process_ = std::make_unique<Process>(*platform_);
  control_ = std::make_unique<Control>(*process_);
}

ExportRuntime::~ExportRuntime() {
  if (started_) terminateControl(*control_);
  // The control's data objects belong to the library: the control goes first.
  control_.reset();
  // The callback writes to pending_, which is declared after library_ and so is destroyed before
  // it.
  library_->wakeUp = nullptr;
}

fs::path ExportRuntime::inProject(const fs::path& part) {
  try {
    return Files::confined(part, {project_});
  } catch (const Fault& fault) {
    refused_.push_back(fault.description());
    return {};
  }
}

void ExportRuntime::settle() {
  // Each round may queue more: a new connection announces its first data, a fetch may reconnect.
  for (int round = 0; round < 100 && pending_; ++round) {
    // Cleared before dispatching, so that a wake-up raised during the dispatch leads to another
    // round; the limit of 100 ends a project that never comes to rest.
    pending_ = false;
    library_->dispatchPending();
  }
}

TableRows ExportRuntime::run() {
  // Set before the first call, so the destructor terminates the control even when initializing it
  // throws.
  started_ = true;
  initializeControl(*control_);
  chooseView(*control_, choice_);
  showControl(*control_);
  settle();
  return tableRows(*control_);
}

}  // namespace qmv::tools
