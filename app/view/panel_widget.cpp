#include "view/panel_widget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTouchEvent>
#include <algorithm>
#include <iostream>

#include "host/panel_faults.h"
#include "platform/fault.h"

namespace qmv::panel {

PaintContext pageContext(PanelRuntime& runtime, const PanelPainter& painter) {
  PaintContext ctx;
  ctx.texts = &runtime.texts();
  ctx.variables = &runtime.variables();
  ctx.now = QDateTime::currentDateTime();
  ctx.page = painter.pageSize(runtime.control().ui);
  ctx.captions = columnCaptions(runtime.control(), runtime.texts());
  if ((ctx.trend = runtime.trendRows())) {
    const Elements& ui = runtime.control().ui;
    try {
      const auto colour = [](forms::Colour c) {
        return QColor(forms::red(c), forms::green(c), forms::blue(c));
      };
      ctx.countColour = colour(ui.Zahl(1).foreColor());
      ctx.timeColour = colour(ui.Zeit(1).foreColor());
    } catch (const Fault& fault) {
      reportPanelFault("reading the columns' colours", fault);
    }
    ctx.language = QString::fromStdString(runtime.texts().language());
  }
  bool dialog = false;
  try {
    dialog = runtime.control().ui.QMVShiftSelect.visible();
  } catch (const Fault& fault) {
    reportPanelFault("showing the archive dialog", fault);
  }
  if (dialog) {
    ctx.archive = runtime.archiveEntries();
    ctx.archiveFirst = archiveFirstShowing(ctx, runtime.control().ui.QMVShiftSelect);
  }
  return ctx;
}

int archiveFirstShowing(const PaintContext& ctx, const forms::ShiftSelect& dialog) {
  std::string selection;
  try {
    selection = dialog.selection();
  } catch (const Fault& fault) {
    reportPanelFault("reading the archive dialog's selection", fault);
  }
  const auto chosen = std::find_if(ctx.archive.begin(), ctx.archive.end(),
                                   [&](const ArchivedShift& a) { return a.selection == selection; });
  if (chosen == ctx.archive.end()) return 0;
  const int rows = PanelPainter::archiveRowsShown(ctx.page);
  const int count = static_cast<int>(ctx.archive.size());
  return std::clamp(static_cast<int>(chosen - ctx.archive.begin()) / rows * rows, 0,
                    std::max(0, count - rows));
}

QImage renderPage(PanelRuntime& runtime, PanelPainter& painter) {
  QImage image(painter.pageSize(runtime.control().ui), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  painter.paint(p, runtime.control().ui, pageContext(runtime, painter), nullptr);
  p.end();
  return image;
}

PanelWidget::PanelWidget(PanelRuntime& runtime, PanelInput& input, QWidget* parent)
    : QWidget(parent), runtime_(runtime), input_(input), painter_(runtime.paths(), QtHost::kTwipsPerPixel) {
  setWindowTitle(QStringLiteral("QMV_VazezeDur"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Touches are taken as they come rather than as mouse presses Qt makes of them, so that a finger
  // that slides off a key or is cancelled by the system lets the key go.
  setAttribute(Qt::WA_AcceptTouchEvents);
  connect(&runtime_, &PanelRuntime::changed, this, &PanelWidget::repaintIfChanged);
  connect(&input_, &PanelInput::exitRequested, this, &QWidget::close);
  // The header's clock; everything else repaints on change only.
  connect(&clock_, &QTimer::timeout, this,
          [this] { updatePage(painter_.pixels(runtime_.control().ui.Header)); });
  clock_.start(1000);
  fitToPage();
  changedArea();  // what the first paint shows
}

PanelWidget::~PanelWidget() {
  if (runtime_.host().messagePresenter() == this) runtime_.host().setMessagePresenter(nullptr);
  for (QEventLoop* loop : messageLoops_) loop->quit();
}

void PanelWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shown, the page can wait for the operator: the boxes that came before it come now.
  if (runtime_.host().messagePresenter() != this) runtime_.host().setMessagePresenter(this);
}

void PanelWidget::presentMessage(const std::string& text) {
  // A page nobody sees could wait for ever: its box goes to the log only.
  if (!isVisible()) {
    std::cerr << "qmv-panel: message: " << text << '\n';
    return;
  }
  messages_.push_back(QString::fromStdString(text));
  QEventLoop loop;
  messageLoops_.push_back(&loop);
  // The page behind as the control left it at this moment, with the box over it.
  changedArea();
  generation_ = runtime_.control().ui.journal.generation();
  update();
  loop.exec();
  messageLoops_.pop_back();
}

QRect PanelWidget::messageOkArea() const {
  for (const HitArea& hit : messageHits_)
    if (hit.action == HitArea::Action::MessageOk) return hit.rect;
  return {};
}

void PanelWidget::confirmMessage() {
  if (messages_.empty()) return;
  messages_.pop_back();
  messageHits_.clear();
  if (!messageLoops_.empty()) messageLoops_.back()->quit();
  update();
}

void PanelWidget::fitToPage() {
  fitted_ = painter_.pageSize(runtime_.control().ui);
  if (!fillsScreen_) setFixedSize(fitted_);
}

void PanelWidget::addExitKeys() {
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Q)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

void PanelWidget::setFillsScreen(bool fills) {
  fillsScreen_ = fills;
  if (fills) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    fitToPage();
  }
  update();
}

QRectF PanelWidget::pageArea() const {
  const QSizeF page = painter_.pageSize(runtime_.control().ui);
  if (!fillsScreen_ || page.isEmpty()) return QRectF(QPointF(0, 0), page);
  const QSizeF shown = page.scaled(size(), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QPoint PanelWidget::toWidget(QPoint pagePos) const {
  const QRectF area = pageArea();
  const QSizeF page = painter_.pageSize(runtime_.control().ui);
  return QPointF(area.left() + pagePos.x() * area.width() / page.width(),
                 area.top() + pagePos.y() * area.height() / page.height())
      .toPoint();
}

QPoint PanelWidget::toPage(QPointF widgetPos) const {
  const QRectF area = pageArea();
  const QSizeF page = painter_.pageSize(runtime_.control().ui);
  return QPointF((widgetPos.x() - area.left()) * page.width() / area.width(),
                 (widgetPos.y() - area.top()) * page.height() / area.height())
      .toPoint();
}

void PanelWidget::followDialog() {
  // Opened, the dialog shows the page of the shift it holds; then the operator's arrows move it.
  bool open = false;
  try {
    open = runtime_.control().ui.QMVShiftSelect.visible();
  } catch (const Fault&) {
    // Drawn as closed, which pageContext reports.
  }
  if (open && !dialogWasOpen_) archiveFirst_ = pageContext(runtime_, painter_).archiveFirst;
  dialogWasOpen_ = open;
}

void PanelWidget::repaintIfChanged() {
  const std::uint64_t g = runtime_.control().ui.journal.generation();
  // The earlier shifts read anew change the rows' trends alone: the whole table is drawn again.
  const std::uint64_t trend = runtime_.trend() ? runtime_.trend()->reads() : 0;
  if (g == generation_ && trend == trendReads_) return;
  const bool trendChanged = trend != trendReads_;
  trendReads_ = trend;
  followDialog();
  generation_ = g;
  const QRegion changed = changedArea();
  if (trendChanged) return update();
  // Only a page of another size refits the window, so a window manager that insists on its own
  // size does not start a resize loop with the control.
  if (painter_.pageSize(runtime_.control().ui) != fitted_) {
    fitToPage();
    update();
  } else if (repaintWhole_) {
    update();
  } else {
    updatePage(changed);
  }
}

QRegion PanelWidget::changedArea() {
  return changes_.changedArea(runtime_.control().ui, painter_, painter_.pageSize(runtime_.control().ui));
}

void PanelWidget::updatePage(const QRegion& pageArea) {
  const QRectF area = this->pageArea();
  if (area.topLeft() == QPointF(0, 0) && area.size() == QSizeF(size())) return update(pageArea);
  // Scaled: each rectangle grows to whole widget pixels, and one more for the smoothing.
  const QSizeF page = painter_.pageSize(runtime_.control().ui);
  const double sx = area.width() / page.width(), sy = area.height() / page.height();
  QRegion shown;
  for (const QRect& r : pageArea)
    shown += QRectF(area.left() + r.left() * sx, area.top() + r.top() * sy, r.width() * sx, r.height() * sy)
                 .toAlignedRect()
                 .adjusted(-1, -1, 1, 1);
  update(shown);
}

PaintContext PanelWidget::context() {
  PaintContext ctx = pageContext(runtime_, painter_);
  ctx.message = message();
  followDialog();
  ctx.archiveFirst = archiveFirst_ = std::clamp(
      archiveFirst_, 0,
      std::max(0, static_cast<int>(ctx.archive.size()) - PanelPainter::archiveRowsShown(ctx.page)));
  if (holding_) {
    if (held_.action == HitArea::Action::Key) ctx.heldElement = held_.element;
    if (held_.action == HitArea::Action::FooterKey) ctx.heldFooterKey = held_.index;
    if (held_.action == HitArea::Action::ArchiveOk || held_.action == HitArea::Action::ArchiveCancel ||
        held_.action == HitArea::Action::MessageOk)
      ctx.heldDialogButton = static_cast<int>(held_.action);
  }
  return ctx;
}

void PanelWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRectF area = pageArea();
  QRegion pageRegion = event->region();
  if (area.size() != QSizeF(size()) || area.topLeft() != QPointF(0, 0)) {
    // A screen larger or smaller than the page: black around it, the page scaled to fit.
    p.fillRect(event->rect(), Qt::black);
    const QSizeF page = painter_.pageSize(runtime_.control().ui);
    const double sx = area.width() / page.width(), sy = area.height() / page.height();
    pageRegion = QRegion();
    for (const QRect& r : event->region())
      pageRegion +=
          QRectF((r.left() - area.left()) / sx, (r.top() - area.top()) / sy, r.width() / sx, r.height() / sy)
              .toAlignedRect()
              .adjusted(-1, -1, 1, 1);
    p.translate(area.topLeft());
    p.scale(sx, sy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
  }
  const PaintContext ctx = context();
  painter_.paintArea(p, runtime_.control().ui, ctx, pageRegion, hits_);
  messageHits_.clear();
  painter_.paintMessage(p, runtime_.control().ui, ctx, &messageHits_);
  p.end();
  emit painted();
}

void PanelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  runtime_.resize();
}

void PanelWidget::closeEvent(QCloseEvent* event) {
  // A closing page answers the boxes it still shows, so their callers can go on to the end.
  while (!messages_.empty()) confirmMessage();
  runtime_.terminate();
  event->accept();
}

const HitArea* PanelWidget::hitAt(QPoint pos) const {
  // A message box takes every press until it is answered.
  if (!messages_.empty()) {
    for (auto it = messageHits_.rbegin(); it != messageHits_.rend(); ++it)
      if (it->rect.contains(pos)) return &*it;
    return nullptr;
  }
  // The last painted area lies on top.
  for (auto element = hits_.rbegin(); element != hits_.rend(); ++element)
    for (auto it = element->rbegin(); it != element->rend(); ++it)
      if (it->rect.contains(pos)) return &*it;
  return nullptr;
}

bool PanelWidget::actsOnRelease(HitArea::Action action) {
  return action == HitArea::Action::Key || action == HitArea::Action::FooterKey ||
         action == HitArea::Action::ArchiveOk || action == HitArea::Action::ArchiveCancel ||
         action == HitArea::Action::MessageOk;
}

void PanelWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pointerDown(toPage(event->position()));
}

void PanelWidget::mouseMoveEvent(QMouseEvent* event) { pointerMove(toPage(event->position())); }

void PanelWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pointerUp(toPage(event->position()));
}

// A touch's first point is the pointer until it is lifted; further fingers are ignored, and a
// touch the system cancels (a gesture of its own) lets go of what it held without acting.
bool PanelWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      const auto* touch = static_cast<QTouchEvent*>(event);
      for (const QEventPoint& point : touch->points()) {
        const QPoint at = toPage(point.position());
        if (point.state() == QEventPoint::Pressed && touchPoint_ < 0) {
          touchPoint_ = point.id();
          pointerDown(at);
        } else if (point.id() == touchPoint_ && point.state() == QEventPoint::Updated) {
          pointerMove(at);
        } else if (point.id() == touchPoint_ && point.state() == QEventPoint::Released) {
          touchPoint_ = -1;
          pointerUp(at);
        }
      }
      event->accept();
      return true;
    }
    case QEvent::TouchCancel:
      touchPoint_ = -1;
      pointerCancel();
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

void PanelWidget::pointerDown(QPoint pos) {
  const HitArea* hit = hitAt(pos);
  if (!hit) return;
  const HitArea copy = *hit;
  if (copy.action == HitArea::Action::Thumb) {
    held_ = copy;
    dragging_ = true;
    grab_ = pos.y() - copy.rect.top();
    return;
  }
  if (actsOnRelease(copy.action)) {
    held_ = copy;
    holding_ = true;
    updatePage(copy.rect);  // its pressed look
  } else {
    // Scroll bar, language keys and the dialog's rows act at once, as the maker's controls do.
    activate(copy);
  }
}

// The thumb follows the finger; each new position it reaches is one NeuePos.
void PanelWidget::pointerMove(QPoint pos) {
  if (!dragging_) return;
  const QRect& track = held_.track;
  const int travel = track.height() - held_.rect.height();
  if (travel <= 0) return;
  const int top = std::clamp(pos.y() - grab_, track.top(), track.top() + travel);
  const int last = held_.index;
  input_.scrollTo(1 + ((top - track.top()) * (last - 1) + travel / 2) / travel);
  repaintIfChanged();
}

void PanelWidget::pointerUp(QPoint pos) {
  dragging_ = false;
  if (!holding_) return;
  holding_ = false;
  updatePage(held_.rect);
  // A press counts where it was released on the same key, so the operator can slide off to cancel.
  const HitArea* hit = hitAt(pos);
  if (!hit || hit->action != held_.action || hit->element != held_.element || hit->index != held_.index)
    return;
  const HitArea copy = *hit;
  activate(copy);
}

void PanelWidget::pointerCancel() {
  dragging_ = false;
  if (!holding_) return;
  holding_ = false;
  updatePage(held_.rect);
}

void PanelWidget::pressAt(QPoint pos) {
  pointerDown(pos);
  pointerUp(pos);
}

void PanelWidget::activate(const HitArea& hit) {
  if (hit.action == HitArea::Action::MessageOk) return confirmMessage();
  if (input_.press(hit, archiveFirst_,
                   PanelPainter::archiveRowsShown(painter_.pageSize(runtime_.control().ui))))
    update();
  repaintIfChanged();
}

}  // namespace qmv::panel
