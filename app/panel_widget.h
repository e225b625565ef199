#pragma once
// The panel page as a Qt widget: paints the control, turns presses of keys, the scroll bar, the
// header's language keys, the footer and the shift-select dialog into the control's events, and
// repaints whenever the element model changed.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "panel_painter.h"
#include "panel_runtime.h"

namespace qmv::panel {

// Renders the page of `runtime` headless, as a snapshot does.
QImage renderPage(PanelRuntime& runtime, PanelPainter& painter);

class PanelWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PanelWidget(PanelRuntime& runtime, QWidget* parent = nullptr);

  // Fits the window to the page (the control's size can change at start-up).
  void fitToPage();
  PanelPainter& painter() { return painter_; }

  // Presses at a page position as the operator's finger would (press and release).
  void pressAt(QPoint pos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const HitArea* hitAt(QPoint pos) const;
  void activate(const HitArea& hit);
  void scrollTo(int position);
  void repaintIfChanged();

  PanelRuntime& runtime_;
  PanelPainter painter_;
  std::vector<HitArea> hits_;
  std::uint64_t generation_ = 0;
  const forms::Element* held_ = nullptr;
  int heldFooter_ = 0;
  QTimer clock_;
};

}  // namespace qmv::panel
