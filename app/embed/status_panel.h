#pragma once
// The public API of qmv::panel: one fault-statistics control as a widget of an integrator's own Qt
// application. It holds the runtime of a panel project (its files, variables, texts and sheets,
// watched for changes), draws the page at the panel's size, and takes the operator's presses and
// touches: what qmv-panel shows in its window, without the command line.
//
//   if (std::string problem = qmv::panel::checkProject(dir); !problem.empty()) ...  // tell the operator
//   auto* panel = new qmv::panel::StatusPanel(dir);      // the control starts
//   layout->addWidget(panel);                            // its data connect when first shown
//   QObject::connect(panel, &qmv::panel::StatusPanel::footerKey, ...);
//
// The widget would have the panel's page size (sizeHint); given another size, it shows the page as
// large as fits, centred, the margins black, and presses land where the operator sees the keys.
// The control's own errors go to <project>/log/qmv-errors.log. Everything runs on the GUI thread.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

namespace qmv::panel {

// Empty when `folder` is a panel project the control can start on; else one line naming the folder
// and what it lacks. Reads only: nothing is created, whatever the answer.
std::string checkProject(const std::filesystem::path& folder);

class StatusPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanel(const std::filesystem::path& project, QWidget* parent = nullptr);
  // Terminates the control.
  ~StatusPanel() override;

  // What the widget is made of (embed/status_panel_inside.h): for the panel's own tests, not
  // installed.
  struct Inside;
  Inside& inside() { return *inside_; }

  // The page's own size (1280 x 1024 on a 1280 panel); the widget shrinks to fit where needed.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A footer key's code (1000 + 100 x machine + key); the exit key's is followed by exitRequested.
  void footerKey(int code);
  // The footer's exit key: the control has terminated.
  void exitRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Inside> inside_;
  bool shown_ = false;
};

}  // namespace qmv::panel
