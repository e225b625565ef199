#pragma once
// Layout of the status table for the current mode: columns, bars, stripes, heading, sort keys,
// reject cover, colours, scale positions and the background picture.

namespace qmv {

struct Control;

void NeuerModus(Control& c);

}  // namespace qmv
