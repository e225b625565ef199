#pragma once
// One fault-statistics control as a widget of an integrator's own Qt application: the runtime of
// a panel project (its files, variables, texts and sheets, watched for changes), the page drawn at
// the panel's size, and the operator's presses and touches. It is what qmv-panel shows in its
// window, without the command line:
//
//   qmv::panel::StatusPanel panel("/srv/line1/panel");   // the control starts
//   layout->addWidget(&panel);                           // its data connect when first shown
//   QObject::connect(&panel, &qmv::panel::StatusPanel::footerKey, ...);
//
// Check the folder first with checkProject() (project_check.h) to tell the operator what is wrong
// with it; the control's own errors go to <project>/log/qmv-errors.log.

#include <QWidget>
#include <filesystem>
#include <memory>

#include "panel_input.h"
#include "panel_runtime.h"
#include "panel_widget.h"
#include "project_check.h"

namespace qmv::panel {

class StatusPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanel(const std::filesystem::path& project, QWidget* parent = nullptr);
  // Terminates the control.
  ~StatusPanel() override;

  PanelRuntime& runtime() { return *runtime_; }
  PanelWidget& page() { return *page_; }

 signals:
  // A footer key's code (1000 + 100 x machine + key); the exit key's is followed by exitRequested.
  void footerKey(int code);
  // The footer's exit key: the control has terminated.
  void exitRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<PanelRuntime> runtime_;
  std::unique_ptr<PanelInput> input_;
  PanelWidget* page_ = nullptr;
  bool shown_ = false;
};

}  // namespace qmv::panel
