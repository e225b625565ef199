#pragma once
// What changed on the page since it was last drawn: each element's properties and picture as last
// seen are kept, and an element that differs has changed where it was and where it is now. The
// window repaints that area, the web view sends it.

#include <QRegion>
#include <QSize>
#include <vector>

#include "control/elements.h"
#include "view/panel_painter.h"

namespace qmv::panel {

class PageChanges {
 public:
  // The page area (of `page` pixels) of the elements that changed since they were last seen, which
  // are then kept as they are now. The first call gives every element's area.
  QRegion changedArea(const Elements& ui, const PanelPainter& painter, const QSize& page);

 private:
  struct Seen {
    QRect area;
    forms::Properties properties;
    forms::PicturePtr picture;
  };
  std::vector<Seen> seen_;  // Elements::forEach order
};

}  // namespace qmv::panel
