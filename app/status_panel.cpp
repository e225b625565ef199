/*
 * Runs one panel control inside a host widget: the constructor builds and starts it, the first
 * show event brings it up, and the destructor terminates it.
 */
#include "status_panel.h"

#include <QVBoxLayout>

namespace qmv::panel {

StatusPanel::StatusPanel(const std::filesystem::path& project, QWidget* parent) : QWidget(parent) {
  RuntimeConfig config;
  config.project = project;
  runtime_ = std::make_unique<PanelRuntime>(config);
  input_ = std::make_unique<PanelInput>(*runtime_, "");
  connect(input_.get(), &PanelInput::footerKeyPressed, this, &StatusPanel::footerKey);
  connect(input_.get(), &PanelInput::exitRequested, this, &StatusPanel::exitRequested);
  runtime_->start();
  page_ = new PanelWidget(*runtime_, *input_, this);
  // The page closes itself on the exit key; inside an application it only hides.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page_);
  runtime_->host().setDialogParent(this);
}

StatusPanel::~StatusPanel() {
  runtime_->terminate();
  // Deleted by hand because it was built on *runtime_ and *input_; left to QWidget's destructor,
  // it would go after those members.
  delete page_;
  page_ = nullptr;
}

void StatusPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends this event each time the widget is shown again.
  if (shown_) return;
  shown_ = true;
  runtime_->show();
  runtime_->settle();
}

}  // namespace qmv::panel
