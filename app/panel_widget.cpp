/*
 * Paints the panel's page into a widget and turns the mouse into events of the control. Each paint
 * passes hits_ to the painter to take the areas that can be pressed; a press or release is looked
 * up there and, when it counts, goes to activate(), which calls the key, scroll bar, header or
 * dialog it stands for. What the control changes in reply comes back through repaintIfChanged(),
 * which compares the journal's generation with the one last seen. Until the page has been painted
 * once, a press finds nothing.
 */
#include "panel_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "panel_faults.h"
#include "platform/fault.h"

namespace qmv::panel {

namespace {

// A Fault while asking for the dialog is reported and counts as a closed dialog, so the rest of
// the page still paints. The archive is listed only while the dialog shows, which spares the
// header's repaint each second that work.
PaintContext contextOf(PanelRuntime& runtime) {
  PaintContext ctx;
  ctx.texts = &runtime.texts();
  ctx.variables = &runtime.variables();
  ctx.now = QDateTime::currentDateTime();
  bool dialog = false;
  try {
    dialog = runtime.control().ui.QMVShiftSelect.visible();
  } catch (const Fault& fault) {
    reportPanelFault("showing the archive dialog", fault);
  }
  if (dialog) ctx.archive = runtime.archiveEntries();
  return ctx;
}

}  // namespace

QImage renderPage(PanelRuntime& runtime, PanelPainter& painter) {
  QImage image(painter.pageSize(runtime.control().ui), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so whatever the painter leaves out must get a colour
  // here.
  image.fill(Qt::black);
  QPainter p(&image);
  painter.paint(p, runtime.control().ui, contextOf(runtime), nullptr);
  p.end();
  return image;
}

PanelWidget::PanelWidget(PanelRuntime& runtime, QWidget* parent)
    : QWidget(parent), runtime_(runtime), painter_(runtime.paths(), QtHost::kTwipsPerPixel) {
  setWindowTitle(QStringLiteral("QMV_VazezeDur"));
  // Qt no longer clears the background before a paint, so the painter has to cover the whole page
  // or old pixels stay.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents, false);  // touches arrive as synthesized mouse presses
  connect(&runtime_, &PanelRuntime::changed, this, &PanelWidget::repaintIfChanged);
  // The header's clock; everything else repaints on change only.
  connect(&clock_, &QTimer::timeout, this, [this] { update(painter_.pixels(runtime_.control().ui.Header)); });
  clock_.start(1000);
  fitToPage();
}

void PanelWidget::fitToPage() { setFixedSize(painter_.pageSize(runtime_.control().ui)); }

// The runtime may signal a change when nothing on the page moved; an unchanged generation ends the
// matter here. The size is checked before the repaint because the control may have grown or
// shrunk.
void PanelWidget::repaintIfChanged() {
  const std::uint64_t g = runtime_.control().ui.journal.generation();
  if (g == generation_) return;
  generation_ = g;
  if (size() != painter_.pageSize(runtime_.control().ui)) fitToPage();
  update();
}

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintContext ctx = contextOf(runtime_);
  ctx.heldElement = held_;
  ctx.heldFooterKey = heldFooter_;
  painter_.paint(p, runtime_.control().ui, ctx, &hits_);
}

// The pointer leads into hits_ and holds only until the next paint, so callers copy the area
// before they run any event.
const HitArea* PanelWidget::hitAt(QPoint pos) const {
  // The last painted area lies on top.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
    if (it->rect.contains(pos)) return &*it;
  return nullptr;
}

// Keys and footer keys are only remembered here and drawn held; their event waits for the release.
void PanelWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const HitArea* hit = hitAt(event->position().toPoint());
  if (!hit) return;
  if (hit->action == HitArea::Action::Key) {
    held_ = hit->element;
    update();
  } else if (hit->action == HitArea::Action::FooterKey) {
    heldFooter_ = hit->index;
    update();
  } else {
    // Scroll bar, language keys and dialog rows act at once, as the maker's controls do.
    const HitArea copy = *hit;
    activate(copy);
  }
}

void PanelWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const HitArea* hit = hitAt(event->position().toPoint());
  // Taken aside before the members are cleared: the release is compared with them below, and a
  // repaint caused by the event must no longer draw the key held.
  const forms::Element* held = held_;
  const int heldFooter = heldFooter_;
  held_ = nullptr;
  heldFooter_ = 0;
  update();
  // A press counts where it was released on the same key, so the operator can slide off to cancel.
  if (!hit) return;
  if (hit->action == HitArea::Action::Key && hit->element == held) {
    const HitArea copy = *hit;
    activate(copy);
  } else if (hit->action == HitArea::Action::FooterKey && hit->index == heldFooter) {
    const HitArea copy = *hit;
    activate(copy);
  }
}

// Runs the same two handlers as the mouse, so a key is held and released at one point and counts
// as a full press.
void PanelWidget::pressAt(QPoint pos) {
  QMouseEvent press(QEvent::MouseButtonPress, pos, mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  mousePressEvent(&press);
  QMouseEvent release(QEvent::MouseButtonRelease, pos, mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  mouseReleaseEvent(&release);
}

void PanelWidget::scrollTo(int position) {
  forms::ScrollBar& bar = runtime_.control().ui.ScrollBar;
  try {
    // The position is the first row shown, from 1 up. With a range of kRows + 5 the last allowed
    // position is 6; a range below kRows is raised to kRows, which leaves only 1 and keeps the
    // clamp's bounds in order.
    const int range = std::max<int>(kRows, bar.range());
    const int pos = std::clamp(position, 1, range - kRows + 1);
    if (pos == bar.position()) return;
    // The bar gets its position before the event, so a handler that reads the bar finds the new
    // value.
    bar.setPosition(static_cast<std::int16_t>(pos));
    if (bar.onNeuePos) bar.onNeuePos(static_cast<std::int16_t>(pos));
  } catch (const Fault& fault) {
    // The bar refused its position: the maker's control stays where it was.
    reportPanelFault("scrolling", fault);
  }
}

void PanelWidget::activate(const HitArea& hit) {
  Control& c = runtime_.control();
  // A bar that cannot tell its position counts as standing at the first row; scrollTo() then
  // clamps whatever step is added.
  auto position = [&] {
    try {
      return static_cast<int>(c.ui.ScrollBar.position());
    } catch (const Fault& fault) {
      reportPanelFault("scrolling", fault);
      return 1;
    }
  };
  switch (hit.action) {
    case HitArea::Action::Key: {
      const forms::Key* key = forms::as<forms::Key>(*hit.element);
      if (!key) break;
      // A key that cannot tell its state is pressable, as the maker's key is by default.
      bool usable = true;
      try {
        usable = key->usable();
      } catch (const Fault& fault) {
        reportPanelFault("pressing " + key->name(), fault);
      }
      if (usable) key->click();
      break;
    }
    case HitArea::Action::ScrollUp:
      scrollTo(position() - 1);
      break;
    case HitArea::Action::ScrollDown:
      scrollTo(position() + 1);
      break;
    case HitArea::Action::PageUp:
      scrollTo(position() - kRows);
      break;
    case HitArea::Action::PageDown:
      scrollTo(position() + kRows);
      break;
    case HitArea::Action::Language:
      // The texts switch before the header's event, so its handler already works in the new
      // language. Pressing the current language raises no event.
      if (hit.text != runtime_.texts().language()) {
        runtime_.texts().setLanguage(hit.text);
        if (c.ui.Header.onSpracheGeandert) c.ui.Header.onSpracheGeandert(0);
      }
      // A new language need not move the journal's generation, so repaintIfChanged() alone could
      // leave the old texts standing.
      update();
      break;
    case HitArea::Action::FooterKey:
      // The exit key closes the panel; the other keys belong to the HMI's own screens.
      if (hit.index == 11) close();
      break;
    case HitArea::Action::ArchivePick:
    case HitArea::Action::ArchiveCancel: {
      // A pick carries the row's text, a cancel an empty result. With a handler set, closing the
      // dialog is left to that handler.
      const std::string result = hit.action == HitArea::Action::ArchivePick ? hit.text : std::string();
      if (c.ui.QMVShiftSelect.onErgebnis) {
        c.ui.QMVShiftSelect.onErgebnis(result);
      } else {
        // Nobody listens: the dialog at least closes again.
        try {
          c.ui.QMVShiftSelect.setVisible(false);
        } catch (const Fault& fault) {
          reportPanelFault("closing the archive dialog", fault);
        }
      }
      break;
    }
  }
  repaintIfChanged();
}

}  // namespace qmv::panel
