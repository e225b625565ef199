#pragma once
// Scale captions for Zoom, the state of the zoom and sort keys, and the scroll bar's range.

namespace qmv {

struct Control;

void ScalaAnzeigen(Control& c);

}  // namespace qmv
