#pragma once
// The panel page as a Qt widget: paints the control, turns presses of keys, the scroll bar, the
// header's language keys, the footer and the archive dialog into the control's events through
// PanelInput, and repaints whenever the element model changed.
//
// A change repaints only what changed (page_changes.h), with whatever lies under and over it there.
//
// A finger and the mouse press alike: a touch's first point is a pointer as the left button is.
// In a window the widget has the page's own size; made to fill a screen (setFillsScreen), it
// shows the page as large as fits, centred, the margins black.

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "host/panel_runtime.h"
#include "input/panel_input.h"
#include "view/page_changes.h"
#include "view/panel_painter.h"

namespace qmv::panel {

// What the painter needs besides the elements to draw the page of `runtime` now.
PaintContext pageContext(PanelRuntime& runtime, const PanelPainter& painter);
// The first row of the archive dialog that shows the page of its selection (0 when it holds
// none of `ctx.archive`), pages of as many rows as it shows.
int archiveFirstShowing(const PaintContext& ctx, const forms::ShiftSelect& dialog);
// Renders the page of `runtime` headless, as a snapshot does.
QImage renderPage(PanelRuntime& runtime, PanelPainter& painter);

class PanelWidget : public QWidget, public MessagePresenter {
  Q_OBJECT

 public:
  // Once shown, the page shows the runtime's message boxes.
  PanelWidget(PanelRuntime& runtime, PanelInput& input, QWidget* parent = nullptr);
  ~PanelWidget() override;

  // A message box over the page as it is now; returns when the operator pressed its OK (or the
  // page closed). Other events run meanwhile, on this thread, as under any modal dialog. A page
  // not shown writes it to standard error instead.
  void presentMessage(const std::string& text) override;
  // The message box shown, empty for none, and where its OK was drawn (page pixels; empty before).
  QString message() const { return messages_.empty() ? QString() : messages_.back(); }
  QRect messageOkArea() const;

  // Fits the window to the page (the control's size can change at start-up).
  void fitToPage();
  // Whether the widget takes whatever size it is given (a full screen) instead of the page's.
  void setFillsScreen(bool fills);
  // Esc and Ctrl+Q close the window (terminating the control), as the footer's exit key does:
  // for a window of the panel's own, not for an application that embeds the page.
  void addExitKeys();
  // Whether every change repaints the whole page (for comparing the timing; off by default).
  void setRepaintWhole(bool whole) { repaintWhole_ = whole; }
  PanelPainter& painter() { return painter_; }

  // Presses at a page position as the operator's finger would (press and release).
  void pressAt(QPoint pagePos);
  // Where the page lies in the widget, and the widget point of a page point.
  QRectF pageArea() const;
  QPoint toWidget(QPoint pagePos) const;

 signals:
  // After each paint of the widget (start-up and repaint timing).
  void painted();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The pointer (the left button or a touch's first point) at a page position.
  void pointerDown(QPoint pagePos);
  void pointerMove(QPoint pagePos);
  void pointerUp(QPoint pagePos);
  void pointerCancel();
  QPoint toPage(QPointF widgetPos) const;
  // Repaints `pageArea` (page pixels) of the widget.
  void updatePage(const QRegion& pageArea);
  // The page area of the elements that changed since they were last seen, which are then kept as
  // they are now.
  QRegion changedArea();

  const HitArea* hitAt(QPoint pagePos) const;
  // Keys, footer keys and the dialog's buttons act when released on the same place.
  static bool actsOnRelease(HitArea::Action action);
  void activate(const HitArea& hit);
  void repaintIfChanged();
  PaintContext context();
  // Notes the archive dialog opening, which starts it on the page of its selection.
  void followDialog();
  // The message box shown is answered: it closes, and its presentMessage returns.
  void confirmMessage();

  PanelRuntime& runtime_;
  PanelInput& input_;
  PanelPainter painter_;
  ElementHits hits_;
  // The message boxes waiting, the newest shown, each with the loop its presentMessage waits in.
  std::vector<QString> messages_;
  std::vector<QEventLoop*> messageLoops_;
  std::vector<HitArea> messageHits_;
  PageChanges changes_;
  bool repaintWhole_ = false;
  std::uint64_t generation_ = 0;
  std::uint64_t trendReads_ = 0;  // the trend the page shows, by its reads of the earlier shifts
  HitArea held_{};
  bool holding_ = false;
  bool dragging_ = false;  // the scroll bar's thumb, held `grab_` pixels below its top
  int grab_ = 0;
  int touchPoint_ = -1;   // the id of the touch point that acts as the pointer
  int archiveFirst_ = 0;  // the archive dialog's first row shown
  bool dialogWasOpen_ = false;
  QSize fitted_;  // the page size the window was last fitted to
  bool fillsScreen_ = false;
  QTimer clock_;
};

}  // namespace qmv::panel
