#pragma once
// The runtime of qmv-export: the pieces of one panel project that the panel sets up (files with the
// drive roots, HMI variables, path resolver, texts, the sheet library, the error log), a host
// without a screen, one Process and one Control on them. It runs the control's life as the panel
// does, with a reader's choice of mode and shift, until the data are in, and gives the table's
// rows. Nothing is watched: one fetch is the export.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "platform/datalib/sheet_library.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "platform/host.h"

namespace qmv::tools {

// Message boxes go to standard error; pictures are only checked to exist, since nothing is drawn.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(std::filesystem::path projectRoot) : projectRoot_(std::move(projectRoot)) {}
  void messageBox(const std::string& text) override;
  // The data events run when the runtime settles, never nested inside a procedure.
  void processPendingEvents() override {}
  float twipsPerPixelX() const override { return kTwipsPerPixel; }
  float twipsPerPixelY() const override { return kTwipsPerPixel; }
  std::string componentFileName() const override;
  forms::PicturePtr loadPicture(const std::string& fullPath) override;

  static constexpr float kTwipsPerPixel = 15;  // as the panel's

 private:
  std::filesystem::path projectRoot_;
};

struct ExportConfig {
  std::filesystem::path project;
  std::string language;  // empty: the project's default
  ViewChoice choice;
};

class ExportRuntime {
 public:
  explicit ExportRuntime(const ExportConfig& config);
  ~ExportRuntime();
  ExportRuntime(const ExportRuntime&) = delete;
  ExportRuntime& operator=(const ExportRuntime&) = delete;

  // Creates, chooses, shows the control and runs its data events until none are left; then the
  // rows of the table.
  TableRows run();
  const hmi::Texts& texts() const { return texts_; }
  // The parts of the project refused because they lead out of it.
  const std::vector<std::string>& refused() const { return refused_; }

 private:
  std::filesystem::path inProject(const std::filesystem::path& part);
  void settle();

  std::filesystem::path project_;
  ViewChoice choice_;
  std::vector<std::string> refused_;
  HeadlessHost host_;
  Files files_;
  std::optional<hmi::Variables> variables_;
  hmi::PathResolver paths_;
  hmi::Texts texts_;
  std::optional<datalib::SheetLibrary> library_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Control> control_;
  bool pending_ = false;
  bool started_ = false;
};

}  // namespace qmv::tools
