#pragma once
// The state dump: every element with kind, name, index, properties and picture, as JSON, so that a
// screen can be checked by a script without looking at it.

#include <QByteArray>
#include <QJsonObject>

#include "control/elements.h"
#include "services/screen.h"

namespace qmv::panel {

QString kindName(forms::Kind kind);
QJsonObject dumpElements(const Elements& ui, const ScreenGeometry& screen);
QByteArray dumpJson(const Elements& ui, const ScreenGeometry& screen);

}  // namespace qmv::panel
