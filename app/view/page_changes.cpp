/*
 * Compares each element with the copy kept from the last call, matched by its position in forEach
 * order, and collects the areas to draw again.
 */
#include "view/page_changes.h"

#include "platform/fault.h"

namespace qmv::panel {

QRegion PageChanges::changedArea(const Elements& ui, const PanelPainter& painter, const QSize& page) {
  QRegion changed;
  std::size_t k = 0;
  ui.forEach([&](const forms::Element& e) {
    if (seen_.size() <= k) seen_.resize(k + 1);
    Seen& seen = seen_[k++];
    forms::PicturePtr picture;
    if (e.kind() == forms::Kind::Surface || e.kind() == forms::Kind::Key ||
        e.kind() == forms::Kind::PictureBox) {
      try {
        picture = e.picture();
      } catch (const Fault&) {
        // Drawn without its picture, which the painter reports.
      }
    }
    if (seen.properties == e.properties() && seen.picture == picture) return;
    const QRect area = painter.drawnArea(e, page);
    // Both places count: a moved element uncovers where it stood, and one just hidden has an empty
    // new area.
    changed += seen.area;
    changed += area;
    seen = {area, e.properties(), std::move(picture)};
  });
  return changed;
}

}  // namespace qmv::panel
