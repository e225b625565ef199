#include "embed/status_panel.h"

#include <QVBoxLayout>

#include "embed/status_panel_inside.h"
#include "lifecycle/project_check.h"

namespace qmv::panel {

namespace {

RuntimeConfig configFor(const std::filesystem::path& project) {
  RuntimeConfig config;
  config.project = project;
  return config;
}

}  // namespace

std::string checkProject(const std::filesystem::path& folder) { return qmv::checkProject(folder); }

StatusPanel::Inside::Inside(const std::filesystem::path& project)
    : runtime(configFor(project)), input(runtime, "") {}

StatusPanel::StatusPanel(const std::filesystem::path& project, QWidget* parent)
    : QWidget(parent), inside_(std::make_unique<Inside>(project)) {
  connect(&inside_->input, &PanelInput::footerKeyPressed, this, &StatusPanel::footerKey);
  connect(&inside_->input, &PanelInput::exitRequested, this, &StatusPanel::exitRequested);
  inside_->runtime.start();
  inside_->page = new PanelWidget(inside_->runtime, inside_->input, this);
  // Scaled to whatever the application's layout gives, so that it fits a screen beside the
  // application's own widgets.
  inside_->page->setFillsScreen(true);
  // The page closes itself on the exit key; inside an application it only hides.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inside_->page);
}

StatusPanel::~StatusPanel() {
  inside_->runtime.terminate();
  delete inside_->page;
  inside_->page = nullptr;
}

QSize StatusPanel::sizeHint() const {
  return inside_->page->painter().pageSize(inside_->runtime.control().ui);
}

// A quarter of the page's size keeps the keys large enough to hit.
QSize StatusPanel::minimumSizeHint() const { return sizeHint() / 4; }

void StatusPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  inside_->runtime.show();
  inside_->runtime.settle();
}

}  // namespace qmv::panel
