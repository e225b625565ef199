/*
 * Turns the panel's elements, screen geometry and row trends into a JSON tree. dumpElements walks
 * the elements in forEach order, converting each property through json() and adding the picture's
 * path for the kinds that are asked for one; trendRows adds the trend when the caller passes one.
 * dumpJson gives the same tree as indented text.
 */
#include "view/dump.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "host/panel_faults.h"
#include "platform/fault.h"

namespace qmv::panel {

namespace {

// An object has no JSON form here, so a fixed marker stands for it; the types not named in the
// switch are written as numbers.
QJsonValue json(const Value& v) {
  switch (v.type()) {
    case VType::Empty:
      return QJsonValue(QJsonValue::Null);
    case VType::String:
      return QString::fromStdString(v.str());
    case VType::Boolean:
      return v.number() != 0;
    case VType::Object:
      return QStringLiteral("<object>");
    default:
      return v.number();
  }
}

}  // namespace

// Without a default, a compiler that checks enum switches can point out a kind added later; until
// it is named here it gives an empty string.
QString kindName(forms::Kind kind) {
  using forms::Kind;
  switch (kind) {
    case Kind::Surface:
      return QStringLiteral("Surface");
    case Kind::Label:
      return QStringLiteral("Label");
    case Kind::Shape:
      return QStringLiteral("Shape");
    case Kind::PictureBox:
      return QStringLiteral("PictureBox");
    case Kind::Key:
      return QStringLiteral("Key");
    case Kind::Header:
      return QStringLiteral("Header");
    case Kind::TextIndex:
      return QStringLiteral("TextIndex");
    case Kind::ScrollBar:
      return QStringLiteral("ScrollBar");
    case Kind::Footer:
      return QStringLiteral("Footer");
    case Kind::ShiftSelect:
      return QStringLiteral("ShiftSelect");
    case Kind::LanguageSelect:
      return QStringLiteral("LanguageSelect");
  }
  return QString();
}

QString markName(trend::Mark mark) {
  switch (mark) {
    case trend::Mark::New:
      return QStringLiteral("new");
    case trend::Mark::Worse:
      return QStringLiteral("worse");
    case trend::Mark::None:
      break;
  }
  return QString();
}

namespace {

QJsonArray trendRows(const RowTrends& rows) {
  QJsonArray out;
  for (int k = 0; k < kTrendRows; ++k) {
    const RowTrend& r = rows[k];
    // Rows without an entry are left out, so the position in the array is not the row: "row"
    // carries it, counted from 1.
    if (!r.shown) continue;
    QJsonObject o;
    o["row"] = k + 1;
    o["fault"] = r.fault;
    o["figure"] = r.figure == TrendFigure::Duration  ? QStringLiteral("duration")
                  : r.figure == TrendFigure::Counter ? QStringLiteral("counter")
                                                     : QStringLiteral("count");
    o["now"] = r.now;
    QJsonArray earlier;
    // A shift not read keeps its place as null; dropping it would move the later shifts to the
    // wrong position.
    for (const std::optional<double>& v : r.earlier)
      earlier.append(v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
    o["earlier"] = earlier;
    o["mark"] = markName(r.judgement.mark);
    o["mean"] = r.judgement.mean;
    out.append(o);
  }
  return out;
}

}  // namespace

QJsonObject dumpElements(const Elements& ui, const ScreenGeometry& screen, const RowTrends* trend) {
  QJsonArray elements;
  ui.forEach([&](const forms::Element& e) {
    QJsonObject o;
    o["kind"] = kindName(e.kind());
    o["name"] = QString::fromStdString(e.name());
    o["index"] = e.index();
    QJsonObject props;
    for (const auto& [name, value] : e.properties()) props[QString::fromStdString(name)] = json(value);
    o["properties"] = props;
    if (e.kind() == forms::Kind::Surface || e.kind() == forms::Kind::Key ||
        e.kind() == forms::Kind::PictureBox) {
      forms::PicturePtr pic;
      try {
        // A refused picture is reported and dumped as null, the same as no picture, so one element
        // cannot stop the dump.
        pic = e.picture();
      } catch (const Fault& fault) {
        reportPanelFault("dumping", fault);
      }
      o["picture"] = pic ? QJsonValue(QString::fromStdString(pic->path)) : QJsonValue(QJsonValue::Null);
    }
    elements.append(o);
  });
  QJsonObject root;
  QJsonObject geometry;
  geometry["Resolution"] = screen.Resolution;
  geometry["ResolutionText"] = QString::fromStdString(screen.ResolutionText);
  geometry["ScaleX"] = screen.ScaleX;
  geometry["ScaleY"] = screen.ScaleY;
  geometry["TwipsPerPixelX"] = screen.TwipsPerPixelX;
  geometry["TwipsPerPixelY"] = screen.TwipsPerPixelY;
  geometry["Arabic"] = screen.Arabic != 0;
  root["screen"] = geometry;
  root["elements"] = elements;
  // No "trend" at all means that none was passed; an empty array means that no row shows an entry.
  if (trend) root["trend"] = trendRows(*trend);
  return root;
}

QByteArray dumpJson(const Elements& ui, const ScreenGeometry& screen, const RowTrends* trend) {
  return QJsonDocument(dumpElements(ui, screen, trend)).toJson(QJsonDocument::Indented);
}

}  // namespace qmv::panel
