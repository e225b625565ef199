#pragma once
// The state dump: every element with kind, name, index, properties and picture, as JSON, so that a
// screen can be checked by a script without looking at it.

#include <QByteArray>
#include <QJsonObject>

#include "control/elements.h"
#include "lifecycle/row_trend.h"
#include "services/screen.h"

namespace qmv::panel {

QString kindName(forms::Kind kind);
// With `trend` (while it is on), "trend" holds each row that shows an entry: its row, fault, figure
// ("count", "duration" in days, "counter"), the figure now, the earlier shifts' oldest first (null
// for a shift not read), the mark ("new", "worse" or "") and the earlier mean count.
QJsonObject dumpElements(const Elements& ui, const ScreenGeometry& screen, const RowTrends* trend = nullptr);
QByteArray dumpJson(const Elements& ui, const ScreenGeometry& screen, const RowTrends* trend = nullptr);
QString markName(trend::Mark mark);

}  // namespace qmv::panel
