#pragma once
// The titles of the status table's columns (number, designation and the value columns of the mode),
// drawn as text over the background picture in the operator's language. The picture carries the
// table's frame only; where the titles stand follows the mode's column table, so they always sit
// over the columns they name.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

#include "control/control.h"
#include "platform/hmi/texts.h"

namespace qmv::panel {

struct ColumnCaption {
  QRect rect;  // page pixels
  int flags;   // Qt alignment and text flags
  QString text;
};

struct ColumnCaptions {
  QFont font;
  QColor ink;
  std::vector<ColumnCaption> items;
};

// The titles of the mode shown, in the language `texts` is set to; none for a Modus outside the
// modes or a resolution the panel has no layout for.
ColumnCaptions columnCaptions(const Control& c, const hmi::Texts& texts);

// The text keys of the titles, each with its German text, which stands where a project has none.
struct CaptionText {
  const char* key;
  const char* german;
};
inline constexpr CaptionText kCaptionNumber{"@QMV_ColNumber.0", "Nr."};
inline constexpr CaptionText kCaptionDesignation{"@QMV_ColDesignation.0", "Bezeichnung"};
inline constexpr CaptionText kCaptionCount{"@QMV_ColCount.0", "Anzahl"};
inline constexpr CaptionText kCaptionTime{"@QMV_ColTime.0", "Zeit"};
inline constexpr CaptionText kCaptionMtbf{"@QMV_ColMtbf.0", "MTBF"};
inline constexpr CaptionText kCaptionMpbf{"@QMV_ColMpbf.0", "MPBF"};
inline constexpr CaptionText kCaptionCounter{"@QMV_ColCounter.0", "Zähler"};

}  // namespace qmv::panel
