/*
 * Draws shift reports and plant reports as A4 PDFs in memory, then writes the bytes to a file
 * atomically. layoutPdf runs a layout function twice over a Pages object, and ReportLayout and
 * PlantLayout build their content from the headings, tables and chart of Layout. Blocks move one
 * cursor, Pages::y, down the page; headings, lines, paragraphs and table rows ask need for room
 * first. Both runs must break pages at the same places, so sizes and cursor steps are worked out
 * whether or not there is a painter.
 */
#include "report/report_pdf.h"

// Sections: the page frame (head line, foot with the page number), the head block, the table of
// every entry, the Pareto charts, the comparison. The layout runs twice: once to count the pages,
// once to draw them, so that each foot can say "Page N of M".

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "lifecycle/table_export.h"
#include "platform/atomic_file.h"

namespace qmv::report {

namespace {

// Points on A4 (595 x 842) at the writer's resolution of 72 per inch.
constexpr double kPageWidth = 595, kPageHeight = 842;
// The writer's own margins are set to 0 in layoutPdf, so the margin exists only through these
// coordinates.
constexpr double kMargin = 40;
constexpr double kLeft = kMargin, kRight = kPageWidth - kMargin, kWidth = kRight - kLeft;
constexpr double kTop = kMargin + 18;                   // below the head line
// Comes to 788, while the foot's box starts at 792, so the content ends at least 4 points above
// it.
constexpr double kBottom = kPageHeight - kMargin - 14;  // above the foot
// The height of a table row and of a text line. Between kTop at 58 and kBottom at 788 a page has
// room for 63 of them.
constexpr double kRow = 11.5;

const QColor kInk(0, 0, 0);
const QColor kGrey(110, 110, 110);
const QColor kStripe(238, 240, 244);
const QColor kDurationBar(70, 110, 170);
const QColor kCountBar(200, 130, 40);
const QColor kCumulative(180, 30, 30);

QString q(const std::string& text) { return QString::fromStdString(text); }

// Without ligatures, so the text taken from the PDF (a search, a copy) is the text written: a
// simple script is not shaped, a complex one still is.
QFont reportFont(double points, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// Replaces the first occurrence only. A text without the mark comes back unchanged, so a
// translation may leave a placeholder out.
std::string replaced(std::string text, const std::string& mark, const std::string& by) {
  if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), by);
  return text;
}

// A signed duration of days as [-]hh:mm:ss, the hours past 24 when it is that long.
std::string durationText(double days, bool sign = false) {
  // Rounded to whole seconds before the sign is chosen, so that a difference of -0.000001 days,
  // less than a tenth of a second, is written without a minus.
  const long long total = std::llround(std::fabs(days) * 86400.0);
  return std::string(days < 0 && total ? "-" : (sign && total ? "+" : "")) + qmv::durationClock(total);
}

// Takes a fraction, not a percentage: 0.256 is written as 25.6 %.
std::string shareText(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f %%", share * 100);
  return text;
}

std::string countText(double count, bool sign = false) {
  char text[32];
  // Whole counts are written without decimals, others with one; the tolerance takes 2.9999999999
  // for 3. With a sign, 3 becomes +3 and 2.5 becomes +2.5, while no change is a plain 0.
  const bool whole = std::fabs(count - std::round(count)) < 1e-9;
  std::snprintf(text, sizeof text, whole ? (sign ? "%+.0f" : "%.0f") : (sign ? "%+.1f" : "%.1f"), count);
  return std::string(text) == "+0" ? "0" : text;
}

// The value axis: steps of a round size (1, 2 or 5 times a power of ten for counts; for durations,
// in days, seconds, minutes and hours a clock is read in), at most five of them up to the largest.
struct ValueAxis {
  double step = 1;
  int steps = 1;
};

ValueAxis valueAxis(double largest, bool duration) {
  // Nothing to scale: the default axis of one step of 1 keeps the later divisions away from zero.
  if (largest <= 0) return {};
  std::vector<double> steps;
  if (duration) {
    for (const double seconds : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 4 * 3600,
                                 6 * 3600, 12 * 3600, 24 * 3600})
      steps.push_back(seconds / 86400);
  } else {
    for (double power = 1; power < 1e12; power *= 10)
      for (const double factor : {1.0, 2.0, 5.0}) steps.push_back(factor * power);
  }
  for (const double step : steps) {
    // The steps ascend, so the first that fits gives the finest scale. For 37 counts a step of 5
    // would need 8 steps, while 10 needs 4, and the axis ends at 40. The small amount taken off
    // keeps rounding noise from adding a step when the largest value is an exact multiple; max
    // keeps at least one step.
    const int count = static_cast<int>(std::ceil(largest / step - 1e-9));
    if (count <= 5) return {step, std::max(count, 1)};
  }
  // Reached by durations above five days, for which even steps of 24 hours are too many: 12 days
  // give five steps of 3 days.
  return {std::ceil(largest / 5), 5};
}

// The page's painter, or none while the pages are only counted.
class Pages {
 public:
  // Begins on page 1 and draws its frame at once. The writer's first page is already open then, so
  // the writer is told to turn only from page 2 on.
  Pages(QPdfWriter& writer, QPainter* painter, const std::string& headLine, const std::string& pageText,
        const std::string& made, int total)
      : writer_(writer),
        painter_(painter),
        headLine_(headLine),
        pageText_(pageText),
        made_(made),
        total_(total) {
    frame();
  }

  QPainter* painter() { return painter_; }
  int page() const { return page_; }
  // The cursor, in points from the sheet's top edge. Whoever draws a block moves it on afterwards;
  // the text and measuring functions here leave it alone.
  double y = kTop;

  // Room for `height` more on this page, else the next page (and `onNewPage` draws again what
  // goes on top of a continued block).
  bool need(double height, const std::function<void()>& onNewPage = {}) {
    // Turns one page at most, so a block asked for in one piece has to fit the 730 points of an
    // empty page.
    if (y + height <= kBottom) return false;
    newPage();
    // Called with the cursor back at the top; what the callback draws moves it down before the
    // waiting block follows.
    if (onNewPage) onNewPage();
    return true;
  }
  void newPage() {
    // Only the drawing run turns the writer's page, but the page number and the cursor change in
    // both runs. That is how the counting run arrives at the total.
    if (painter_) writer_.newPage();
    ++page_;
    y = kTop;
    frame();
  }

  double textWidth(const QFont& font, const QString& text) const {
    // Measured for the writer and not for a screen, so widths are in the page's units and come out
    // the same with and without a painter.
    return QFontMetricsF(font, &writer_).horizontalAdvance(text);
  }
  QRectF bounds(const QFont& font, const QRectF& box, int flags, const QString& text) const {
    return QFontMetricsF(font, &writer_).boundingRect(box, flags, text);
  }
  QString elided(const QFont& font, const QString& text, double width) const {
    return QFontMetricsF(font, &writer_).elidedText(text, Qt::ElideRight, width);
  }
  void text(const QFont& font, const QColor& colour, QRectF box, const QString& text, int flags) {
    // The counting run draws nothing; callers still move the cursor as if the text were there.
    if (!painter_) return;
    painter_->setFont(font);
    painter_->setPen(colour);
    painter_->drawText(box, flags, text);
  }

 private:
  void frame() {
    if (!painter_) return;
    QFont small = reportFont(7);
    text(small, kGrey, QRectF(kLeft, kMargin, kWidth, 12), q(headLine_), Qt::AlignLeft | Qt::AlignVCenter);
    painter_->setPen(QPen(kGrey, 0.5));
    painter_->drawLine(QPointF(kLeft, kMargin + 13), QPointF(kRight, kMargin + 13));
    // For the second of five pages, a text of "Page %1 of %2" becomes "Page 2 of 5".
    const std::string number =
        replaced(replaced(pageText_, "%1", std::to_string(page_)), "%2", std::to_string(total_));
    const QRectF foot(kLeft, kPageHeight - kMargin - 10, kWidth, 10);
    text(small, kGrey, foot, q(made_), Qt::AlignLeft | Qt::AlignVCenter);
    text(small, kGrey, foot, q(number), Qt::AlignRight | Qt::AlignVCenter);
  }

  QPdfWriter& writer_;
  QPainter* painter_;
  std::string headLine_, pageText_, made_;
  int total_;
  int page_ = 1;
};

// The pieces every report's pages are made of: headings, lines, tables, the Pareto chart.
class Layout {
 protected:
  Layout(const hmi::Texts& texts, Pages& pages) : texts_(texts), pages_(pages) {}

  std::string t(const char* key) const { return reportText(texts_, key); }

  // Asks for more room than it uses: at 13 points with the default space the cursor moves by 24.8,
  // but 105.3 points have to be free, or the heading goes to the next page.
  void heading(const std::string& text, double size, double space = 4) {
    const QFont font = reportFont(size, true);
    // A heading never ends a page: the first lines of what it heads go with it.
    pages_.need(size * 1.6 + space + kRow * 7);
    pages_.text(font, kInk, QRectF(kLeft, pages_.y, kWidth, size * 1.6), q(text),
                Qt::AlignLeft | Qt::AlignVCenter);
    pages_.y += size * 1.6 + space;
  }

  // One row, cut with an ellipsis at the page's width, so its height is known without measuring.
  // Text that has to stay whole goes through paragraph.
  void line(const std::string& text, const QColor& colour = kInk, bool bold = false) {
    QFont font = reportFont(8, bold);
    pages_.need(kRow);
    pages_.text(font, colour, QRectF(kLeft, pages_.y, kWidth, kRow), pages_.elided(font, q(text), kWidth),
                Qt::AlignLeft | Qt::AlignVCenter);
    pages_.y += kRow;
  }

  // A paragraph, its lines wrapped at the words.
  void paragraph(const std::string& text, const QColor& colour) {
    const QFont font = reportFont(8);
    // Measured with the font, width and wrapping it is drawn with, or the height reserved would
    // not match the lines. The 1000 points are merely room to measure in.
    const QRectF box = pages_.bounds(font, QRectF(kLeft, 0, kWidth, 1000), Qt::TextWordWrap, q(text));
    pages_.need(box.height());
    pages_.text(font, colour, QRectF(kLeft, pages_.y, kWidth, box.height()), q(text),
                Qt::AlignLeft | Qt::TextWordWrap);
    pages_.y += box.height();
  }

  // Names and their values, one pair a line.
  void factList(const std::vector<std::pair<std::string, std::string>>& facts) {
    // Asks for no room, since both reports place the list directly under the title on the first
    // page.
    const QFont label = reportFont(9, true), value = reportFont(9);
    for (const auto& [name, text] : facts) {
      pages_.text(label, kInk, QRectF(kLeft, pages_.y, 90, 14), q(name), Qt::AlignLeft | Qt::AlignVCenter);
      pages_.text(value, kInk, QRectF(kLeft + 90, pages_.y, kWidth - 90, 14), q(text),
                  Qt::AlignLeft | Qt::AlignVCenter);
      pages_.y += 14;
    }
  }

  // --- the table of every entry -------------------------------------------------------------------

  struct Column {
    std::string caption;
    // A lower limit, not the final width: table widens the column to fit its content. For the
    // flexible column the value is overwritten.
    double width;
    bool left;
    // Gives the text of a row. It is called while the widths are measured and again while rows are
    // laid out, so whatever it captures by reference has to live until table returns.
    std::function<std::string(std::size_t)> cell;
    std::string group = {};  // a caption above the neighbouring columns of the same group
  };

  // Columns of fixed widths but one (the designation), which takes the rest.
  void table(const std::vector<Column>& given, std::size_t rows, int flexible,
             const std::function<bool(std::size_t)>& strong = {}) {
    // A copy, because the widths are worked out in place and the caller's columns stay as given.
    std::vector<Column> columns = given;
    const QFont head = reportFont(7, true), body = reportFont(7), bold = reportFont(7, true);
    // Each fixed column as wide as its caption and its widest cell; the flexible one takes the rest.
    double fixed = 0;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (static_cast<int>(k) == flexible) continue;
      Column& c = columns[k];
      // Of the 8 points added, the drawing below uses 4 as space beside the text; the rest keeps a
      // text that just fits from being cut by the elision. Strong rows are measured in bold, the
      // font in which they are drawn.
      c.width = std::max(c.width, pages_.textWidth(head, q(c.caption)) + 8);
      for (std::size_t row = 0; row < rows; ++row)
        c.width =
            std::max(c.width, pages_.textWidth(strong && strong(row) ? bold : body, q(c.cell(row))) + 8);
      fixed += c.width;
    }
    // An index of -1 means that no column stretches. The flexible column gets at least 60 points,
    // even when the fixed ones leave less of the page's 515.
    if (flexible >= 0) columns[static_cast<std::size_t>(flexible)].width = std::max(60.0, kWidth - fixed);
    const bool grouped =
        std::any_of(columns.begin(), columns.end(), [](const Column& c) { return !c.group.empty(); });
    // Draws the captions at the cursor and moves it below them. It runs once at the start and
    // again, through need, on each page the table continues on.
    const auto header = [&] {
      if (grouped) {
        double x = kLeft;
        // Goes from run to run of neighbouring columns with the same group. The four count columns
        // of the comparison form one run under a single caption; a column without a group is a run
        // of its own and gets no caption, but its width still moves x on.
        for (std::size_t k = 0; k < columns.size();) {
          std::size_t end = k + 1;
          double span = columns[k].width;
          while (!columns[k].group.empty() && end < columns.size() && columns[end].group == columns[k].group)
            span += columns[end++].width;
          if (!columns[k].group.empty()) {
            pages_.text(head, kInk, QRectF(x + 2, pages_.y, span - 4, kRow), q(columns[k].group),
                        Qt::AlignCenter);
            if (QPainter* p = pages_.painter()) {
              p->setPen(QPen(kGrey, 0.4));
              p->drawLine(QPointF(x + 4, pages_.y + kRow), QPointF(x + span - 4, pages_.y + kRow));
            }
          }
          x += span;
          k = end;
        }
        pages_.y += kRow;
      }
      double x = kLeft;
      for (const Column& c : columns) {
        pages_.text(head, kInk, QRectF(x + 2, pages_.y, c.width - 4, kRow + 2),
                    pages_.elided(head, q(c.caption), c.width - 4),
                    (c.left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        x += c.width;
      }
      if (QPainter* p = pages_.painter()) {
        p->setPen(QPen(kInk, 0.6));
        p->drawLine(QPointF(kLeft, pages_.y + kRow + 2), QPointF(kRight, pages_.y + kRow + 2));
      }
      pages_.y += kRow + 3;
    };
    // The header takes at most 26 of these 57.5 points, so at least two rows can follow it on the
    // same page.
    pages_.need(kRow * 5);
    header();
    for (std::size_t row = 0; row < rows; ++row) {
      pages_.need(kRow, header);
      // Painted before the cells, which it would otherwise cover. The stripe goes by the row's
      // index, so the pattern carries on across a page break.
      if (QPainter* p = pages_.painter(); p && row % 2 == 1)
        p->fillRect(QRectF(kLeft, pages_.y, kWidth, kRow), kStripe);
      const QFont& font = strong && strong(row) ? bold : body;
      double x = kLeft;
      for (const Column& c : columns) {
        pages_.text(font, kInk, QRectF(x + 2, pages_.y, c.width - 4, kRow),
                    pages_.elided(font, q(c.cell(row)), c.width - 4),
                    (c.left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        x += c.width;
      }
      pages_.y += kRow;
    }
  }

  // --- Pareto -------------------------------------------------------------------------------------

  // The bars of `bars` (labelled by their number, a label of two lines where it holds a line break)
  // against the left axis, their cumulative share as a line against the right one.
  void chart(const std::vector<ParetoBar>& bars, bool byDuration, const QColor& colour) {
    // The bars must not be empty and must come largest first, since the first one alone sets the
    // scale. The chart asks for no room itself, so the caller has to make sure that it fits on the
    // page.
    constexpr double kChart = 150, kAxis = 34;
    const QFont small = reportFont(6), axis = reportFont(6);
    const double top = pages_.y + 6, bottom = top + kChart;
    const double left = kLeft + kAxis, right = kRight - kAxis, width = right - left;
    const ValueAxis scale = valueAxis(bars.front().value, byDuration);
    // The bars are scaled to the axis' end and not to the largest value: 37 on an axis up to 40 is
    // 138.75 of the 150 points high.
    const double most = scale.step * scale.steps;
    const auto valueText = [&](double v) { return byDuration ? durationText(v) : countText(v); };
    const bool twoLines = std::any_of(bars.begin(), bars.end(), [](const ParetoBar& b) {
      return b.number.find('\n') != std::string::npos;
    });
    // Worked out outside the painter's branch, because it goes into the cursor, which has to move
    // alike in both runs.
    const double labelHeight = twoLines ? 17 : 9;
    if (QPainter* p = pages_.painter()) {
      p->setPen(QPen(kGrey, 0.5));
      p->drawLine(QPointF(left, bottom), QPointF(right, bottom));
      p->drawLine(QPointF(left, top), QPointF(left, bottom));
      p->drawLine(QPointF(right, top), QPointF(right, bottom));
      for (int k = 0; k <= scale.steps; ++k) {
        // The page's y grows downwards, so heights are taken off the bottom. No dotted line is
        // drawn for step 0, where the axis already lies.
        const double y = bottom - kChart * k / scale.steps;
        p->setPen(QPen(QColor(220, 220, 220), 0.4, Qt::DotLine));
        if (k) p->drawLine(QPointF(left, y), QPointF(right, y));
        pages_.text(axis, kGrey, QRectF(kLeft - 4, y - 5, kAxis, 10), q(valueText(scale.step * k)),
                    Qt::AlignRight | Qt::AlignVCenter);
      }
      // The right axis runs from 0 to 100 % whatever the bars' scale is, so the line of shares and
      // the bars' heights are read separately.
      for (int k = 0; k <= 4; ++k)
        pages_.text(axis, kCumulative, QRectF(right + 3, bottom - kChart * k / 4 - 5, kAxis, 10),
                    QString::number(k * 25) + " %", Qt::AlignLeft | Qt::AlignVCenter);
      // The 447 points between the axes are divided evenly: ten bars get 44.7 each, of which the
      // bar fills the middle 70 percent and the label may use the whole.
      const double slot = width / static_cast<double>(bars.size());
      QPolygonF cumulative;
      for (std::size_t k = 0; k < bars.size(); ++k) {
        const double x = left + slot * static_cast<double>(k);
        const double h = most > 0 ? kChart * bars[k].value / most : 0;
        p->fillRect(QRectF(x + slot * 0.15, bottom - h, slot * 0.7, h), colour);
        pages_.text(small, kInk, QRectF(x, bottom + 1, slot, labelHeight), q(bars[k].number),
                    Qt::AlignHCenter | Qt::AlignTop);
        cumulative << QPointF(x + slot / 2, bottom - kChart * bars[k].cumulativeShare);
      }
      // Drawn after the last bar, so that no bar covers the line or its dots.
      p->setPen(QPen(kCumulative, 1.2));
      p->drawPolyline(cumulative);
      p->setBrush(kCumulative);
      for (const QPointF& point : cumulative) p->drawEllipse(point, 1.6, 1.6);
      // The painter is shared with whatever is drawn later, so the fill does not stay set.
      p->setBrush(Qt::NoBrush);
    }
    pages_.y = bottom + labelHeight + 5;
  }

  const hmi::Texts& texts_;
  Pages& pages_;
};

class ReportLayout : Layout {
 public:
  ReportLayout(const ShiftReport& report, const hmi::Texts& texts, Pages& pages)
      : Layout(texts, pages), r_(report) {}

  // The head block and the first mode share a page; each further mode begins a new one, even when
  // the page before it is nearly empty.
  void run() {
    headBlock();
    bool first = true;
    for (const ModeReport& m : r_.modes) {
      if (!first) pages_.newPage();
      first = false;
      modeSection(m);
    }
  }

 private:
  void headBlock() {
    heading(t("@QMV_ReportTitle.0"), 16, 6);
    std::vector<std::pair<std::string, std::string>> facts{
        {t("@QMV_ReportMachine.0"), r_.machine},
        {t("@QMV_ReportShift.0"), r_.shift},
        {t("@QMV_ReportDate.0"), r_.date},
    };
    // Times, run time and output are left out when the shift does not have them, rather than shown
    // as empty lines.
    if (!r_.times.empty()) facts.push_back({t("@QMV_ReportTimes.0"), r_.times});
    // The run time is held in days: 0.3 is written as 7.2 h.
    if (r_.runTime) {
      char hours[32];
      std::snprintf(hours, sizeof hours, "%.1f h", *r_.runTime * 24);
      facts.push_back({t("@QMV_ReportRunTime.0"), hours});
    }
    if (r_.output) facts.push_back({t("@QMV_ReportOutput.0"), countText(*r_.output)});
    factList(facts);
    pages_.y += 4;
    paragraph(r_.earlierNote, kGrey);
    pages_.y += 8;
  }

  void modeSection(const ModeReport& m) {
    heading(m.heading, 13);
    // A mode without a table keeps its heading, followed by the problem met while reading or a
    // general line, so that its absence is visible in the report.
    if (!m.rows.valid) {
      line(m.problem.empty() ? t("@QMV_ReportNoData.0") : m.problem, kGrey);
      return;
    }
    line(std::to_string(m.rows.entries.size()) + " " + t("@QMV_ReportEntries.0") + " - " + m.rows.source,
         kGrey);
    pages_.y += 2;
    entryTable(m.rows);
    pages_.y += 10;
    // Ranking by duration needs a second figure that is a duration. Where it is missing or is
    // another counter, only the chart by count is made.
    if (m.rows.hasSecond && m.rows.secondIsDuration)
      pareto(m.rows, true, t("@QMV_ReportParetoTime.0"), kDurationBar);
    pareto(m.rows, false, t("@QMV_ReportParetoCount.0"), kCountBar);
    if (r_.compared) comparison(m);
  }

  void entryTable(const TableRows& rows) {
    std::vector<Column> columns;
    int flexible = -1;
    for (const TableColumn& tc : tableColumns(rows, r_.language, false)) {
      // Copied for the cell's function, which runs after tc is gone. The rows belong to the report
      // and can be captured by reference.
      const TableField field = tc.field;
      // Each column as wide as its caption and its cells; the designation takes the rest.
      const double width = 0;
      // The size before the push is the index this column is about to get.
      if (field == TableField::Designation) flexible = static_cast<int>(columns.size());
      columns.push_back({tc.caption, width, field == TableField::Designation || field == TableField::Marked,
                         [&rows, field](std::size_t k) { return fieldText(field, rows.entries[k]); }});
    }
    table(columns, rows.entries.size(), flexible, [&rows](std::size_t k) { return rows.entries[k].marked; });
  }

  // --- Pareto -------------------------------------------------------------------------------------

  void pareto(const TableRows& rows, bool byDuration, const std::string& title, const QColor& colour) {
    const std::vector<ParetoBar> bars = paretoOf(rows, byDuration);
    // The same height as in chart; the two have to change together, or the room asked for below no
    // longer fits what is drawn.
    constexpr double kChart = 150;
    // One row for each bar and one for the header. With ten bars need is asked for 22 + 150 + 30 +
    // 126.5 = 328.5 points, which keeps title, chart and list on one page.
    const double listHeight = kRow * (static_cast<double>(bars.size()) + 1);
    pages_.need(22 + kChart + 30 + listHeight);
    heading(title, 10, 2);
    // Has to come before chart, which reads the first bar.
    if (bars.empty()) {
      line(t("@QMV_ReportNoFaults.0"), kGrey);
      pages_.y += 6;
      return;
    }
    chart(bars, byDuration, colour);
    const auto valueText = [&](double v) { return byDuration ? durationText(v) : countText(v); };
    // The chart's figures, readable and searchable beneath it.
    std::vector<Column> columns{
        {"#", 18, false, [](std::size_t k) { return std::to_string(k + 1); }},
        {fieldCaption(TableField::Number, rows), 36, false, [&](std::size_t k) { return bars[k].number; }},
        {fieldCaption(TableField::Designation, rows), 0, true,
         [&](std::size_t k) { return bars[k].designation; }},
        {byDuration ? fieldCaption(TableField::Duration, rows) : fieldCaption(TableField::Count, rows), 60,
         false, [&](std::size_t k) { return valueText(bars[k].value); }},
        {t("@QMV_ReportCumulative.0"), 80, false,
         [&](std::size_t k) { return shareText(bars[k].cumulativeShare); }},
    };
    // The 2 is the index of the designation in the list above and has to follow when columns are
    // moved.
    table(columns, bars.size(), 2);
    pages_.y += 10;
  }

  // Takes the caption from the columns of the entry table, so both name a figure alike; it is
  // empty when the mode's table has no such column.
  std::string fieldCaption(TableField field, const TableRows& rows) const {
    for (const TableColumn& c : tableColumns(rows, r_.language, false))
      if (c.field == field) return c.caption;
    return {};
  }

  // --- the comparison -----------------------------------------------------------------------------

  void comparison(const ModeReport& m) {
    heading(t("@QMV_ReportComparison.0"), 10, 2);
    // Having no earlier shift to compare with and having no faults to compare are told apart, each
    // with its own line.
    if (r_.earlierShifts == 0) {
      line(t("@QMV_ReportNoEarlier.0"), kGrey);
      return;
    }
    if (m.comparisons.empty()) {
      line(t("@QMV_ReportNoFaults.0"), kGrey);
      return;
    }
    const std::vector<FaultComparison>& list = m.comparisons;
    const bool duration = m.rows.hasSecond && m.rows.secondIsDuration;
    const std::string now = t("@QMV_ReportNow.0"), previous = t("@QMV_ReportPrevious.0"),
                      change = t("@QMV_ReportChange.0"), mean = t("@QMV_ReportMean.0");
    const std::string count = fieldCaption(TableField::Count, m.rows);
    const std::string time = fieldCaption(TableField::Duration, m.rows);
    // A dash says that there is no previous figure, which is not the same as a previous count of
    // 0.
    const auto optionalCount = [](const std::optional<double>& v) {
      return v ? countText(*v) : std::string("-");
    };
    std::vector<Column> columns{
        {fieldCaption(TableField::Number, m.rows), 34, false, [&](std::size_t k) { return list[k].number; }},
        {fieldCaption(TableField::Designation, m.rows), 0, true,
         [&](std::size_t k) { return list[k].designation; }},
        {now, 30, false, [&](std::size_t k) { return countText(list[k].count); }, count},
        {previous, 44, false, [&](std::size_t k) { return optionalCount(list[k].previousCount); }, count},
        {change, 28, false,
         [&](std::size_t k) {
           // The change is now minus before: 5 after 8 gives -3, and 8 after 5 gives +3.
           return list[k].previousCount ? countText(list[k].count - *list[k].previousCount, true) : "-";
         },
         count},
        {mean, 30, false,
         [&](std::size_t k) {
           char text[24];
           // Keeps the decimal for a whole mean too, where countText would drop it: 2 is written
           // as 2.0.
           std::snprintf(text, sizeof text, "%.1f", list[k].meanCount);
           return std::string(text);
         },
         count},
    };
    // These columns follow the counts directly and share the group of the duration's caption, so
    // table sets one caption above the three of them.
    if (duration) {
      columns.push_back({now, 44, false, [&](std::size_t k) { return durationText(list[k].second); }, time});
      columns.push_back({change, 48, false,
                         [&](std::size_t k) {
                           return list[k].previousSecond
                                      ? durationText(list[k].second - *list[k].previousSecond, true)
                                      : "-";
                         },
                         time});
      columns.push_back(
          {mean, 44, false, [&](std::size_t k) { return durationText(list[k].meanSecond); }, time});
    }
    // A fault without a mark gets an empty cell. The same judgement decides below which rows are
    // set in bold.
    columns.push_back({t("@QMV_ReportMark.0"), 84, true, [&](std::size_t k) {
                         switch (list[k].judgement.mark) {
                           case trend::Mark::New:
                             return t("@QMV_ReportNew.0");
                           case trend::Mark::Worse:
                             return t("@QMV_ReportWorse.0");
                           case trend::Mark::None:
                             break;
                         }
                         return std::string();
                       }});
    table(columns, list.size(), 1,
          [&](std::size_t k) { return list[k].judgement.mark != trend::Mark::None; });
    pages_.y += 3;
    paragraph(t("@QMV_ReportWorseNote.0"), kGrey);
  }

  const ShiftReport& r_;
};

// The plant report: the head, the Pareto of the largest (machine, fault) pairs as a chart and a table,
// each machine's total.
class PlantLayout : Layout {
 public:
  PlantLayout(const PlantReport& report, const hmi::Texts& texts, Pages& pages)
      : Layout(texts, pages), r_(report) {}

  void run() {
    const bool rejects = r_.mode == 3;
    heading(t("@QMV_ReportPlantTitle.0"), 16, 6);
    factList({
        {t("@QMV_ReportMode.0"), r_.heading},
        {t("@QMV_ReportDate.0"), r_.from + " - " + r_.to},
        {t("@QMV_ReportShifts.0"), std::to_string(r_.shifts)},
        {t("@QMV_ReportMachines.0"), std::to_string(r_.machines.size())},
        {rejects ? t("@QMV_ReportCount.0") : t("@QMV_ReportDuration.0"), loss(r_.total)},
    });
    pages_.y += 8;
    // Limits the table only. The total and the shares were worked out over all pairs, so the last
    // row listed can stay below 100 %.
    const std::size_t listed = std::min(r_.top, r_.pairs.size());
    heading(t(rejects ? "@QMV_ReportPlantParetoCount.0" : "@QMV_ReportPlantParetoTime.0"), 13);
    if (r_.pairs.empty()) {
      line(t("@QMV_ReportNoFaults.0"), kGrey);
    } else {
      // The chart's bars stay readable: at most 15; the table beneath lists the rest of the top.
      std::vector<ParetoBar> bars;
      // With a top of 50 and 30 pairs in the range, 30 are listed and 15 are drawn.
      for (std::size_t k = 0; k < std::min<std::size_t>(listed, 15); ++k) {
        const PlantPair& pair = r_.pairs[k];
        // The line break puts the machine above the fault's number and makes chart reserve labels
        // of two lines. The share is taken over as it is, relative to the whole range and not to
        // the bars drawn.
        bars.push_back({pair.machine + "\n" + std::to_string(pair.fault), pair.designation,
                        rejects ? pair.count : pair.duration, pair.cumulativeShare});
      }
      chart(bars, !rejects, rejects ? kCountBar : kDurationBar);
      line(replaced(replaced(t("@QMV_ReportPlantTop.0"), "%1", std::to_string(listed)), "%2",
                    std::to_string(r_.pairs.size())),
           kGrey);
      pages_.y += 2;
      pairTable(listed);
    }
    pages_.y += 12;
    heading(t("@QMV_ReportPerMachine.0"), 13);
    machineTable();
  }

 private:
  // Writes a loss in the unit by which the report was ranked: a count for mode 3, otherwise a
  // duration.
  std::string loss(double value) const { return r_.mode == 3 ? countText(value) : durationText(value); }

  // The figures of a pair or a machine: count and reject counter for rejects, else duration and
  // count.
  template <class Row>
  void addFigures(std::vector<Column>& columns, const std::vector<Row>& rows, double countWidth,
                  double durationWidth) const {
    // The cells are read while the table is laid out, after this returns: they hold the rows.
    const std::vector<Row>* of = &rows;
    const auto count = [of](std::size_t k) { return countText((*of)[k].count); };
    if (r_.mode == 3) {
      columns.push_back({t("@QMV_ReportCount.0"), countWidth, false, count});
      columns.push_back({t("@QMV_ReportRejectCounter.0"), countWidth, false,
                         [of](std::size_t k) { return countText((*of)[k].second); }});
    } else {
      columns.push_back({t("@QMV_ReportDuration.0"), durationWidth, false,
                         [of](std::size_t k) { return durationText((*of)[k].duration); }});
      columns.push_back({t("@QMV_ReportCount.0"), countWidth, false, count});
    }
  }

  void pairTable(std::size_t listed) {
    const std::vector<PlantPair>& pairs = r_.pairs;
    std::vector<Column> columns{
        {"#", 18, false, [](std::size_t k) { return std::to_string(k + 1); }},
        {t("@QMV_ReportMachine.0"), 30, true, [&](std::size_t k) { return pairs[k].machine; }},
        {t("@QMV_ReportNumber.0"), 30, false, [&](std::size_t k) { return std::to_string(pairs[k].fault); }},
        {t("@QMV_ReportDesignation.0"), 0, true, [&](std::size_t k) { return pairs[k].designation; }},
    };
    addFigures(columns, pairs, 36, 44);
    columns.push_back({t("@QMV_ReportShifts.0"), 36, false,
                       [&](std::size_t k) { return std::to_string(pairs[k].shifts); }});
    columns.push_back({t("@QMV_ReportCumulative.0"), 60, false,
                       [&](std::size_t k) { return shareText(pairs[k].cumulativeShare); }});
    // The 3 is the designation; addFigures only appends, so the index holds. As listed is at most
    // the number of pairs, no cell reads past the end.
    table(columns, listed, 3);
  }

  void machineTable() {
    const std::vector<PlantMachine>& machines = r_.machines;
    std::vector<Column> columns{
        {t("@QMV_ReportMachine.0"), 0, true, [&](std::size_t k) { return machines[k].machine; }},
        {t("@QMV_ReportShifts.0"), 40, false,
         [&](std::size_t k) { return std::to_string(machines[k].shifts); }},
    };
    addFigures(columns, machines, 50, 50);
    columns.push_back(
        {t("@QMV_ReportShare.0"), 60, false, [&](std::size_t k) { return shareText(machines[k].share); }});
    // Here the machine's name, column 0, takes the rest of the width.
    table(columns, machines.size(), 0);
  }

  const PlantReport& r_;
};

// The PDF of a layout: laid out once to count the pages, then drawn, each foot saying "Page N of M".
QByteArray layoutPdf(const hmi::Texts& texts, const std::string& title, const std::string& headLine,
                     const QDateTime& made, const std::function<void(Pages&)>& layout) {
  // Declared in the order of use: the writer writes into the buffer and the buffer into these
  // bytes, so each has to outlive the one declared after it.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // With no margins the origin is the sheet's corner, and 72 dots per inch make one unit one
  // point. The layout's constants hold only under both settings.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  writer.setTitle(q(title));
  writer.setCreator(QStringLiteral("qmv-report"));
  const std::string madeText = replaced(reportText(texts, "@QMV_ReportMade.0"), "%1",
                                        made.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
  const std::string pageText = reportText(texts, "@QMV_ReportPage.0");
  int total = 0;
  {
    // Uses the same writer as the drawing run, so texts measure alike and pages break alike. The
    // total of 0 is never seen, since no foot is drawn without a painter.
    Pages counting(writer, nullptr, headLine, pageText, madeText, 0);
    layout(counting);
    total = counting.page();
  }
  QPainter painter(&writer);
  painter.setRenderHint(QPainter::Antialiasing);
  Pages pages(writer, &painter, headLine, pageText, madeText, total);
  layout(pages);
  // Ending the painter completes the document; before that the bytes do not hold a whole PDF.
  painter.end();
  return bytes;
}

// Missing folders are created on the way. An empty confinedTo sets no confinement.
void writePdf(const QByteArray& bytes, const std::filesystem::path& file,
              const std::filesystem::path& confinedTo) {
  AtomicWriteOptions options;
  options.createFolders = true;
  if (!confinedTo.empty()) options.confinedTo = {confinedTo};
  writeFileAtomically(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      options);
}

}  // namespace

// The time is passed in and not read here, so both runs and the foot of each page use the same
// one.
QByteArray reportPdf(const ShiftReport& report, const hmi::Texts& texts, const QDateTime& made) {
  const std::string headLine = reportText(texts, "@QMV_ReportTitle.0") + " - " + report.machine + " - " +
                               report.shift + " - " + report.date +
                               (report.times.empty() ? "" : " " + report.times);
  // The function is called once for each run and builds a fresh ReportLayout each time, so nothing
  // from the counting run carries over into the drawing.
  return layoutPdf(texts, reportText(texts, "@QMV_ReportTitle.0") + " " + report.machine + " " + report.date,
                   headLine, made, [&](Pages& pages) { ReportLayout(report, texts, pages).run(); });
}

void writeReportPdf(const ShiftReport& report, const hmi::Texts& texts, const std::filesystem::path& file,
                    const std::filesystem::path& confinedTo) {
  writePdf(reportPdf(report, texts, QDateTime::currentDateTime()), file, confinedTo);
}

QByteArray plantReportPdf(const PlantReport& report, const hmi::Texts& texts, const QDateTime& made) {
  const std::string title = reportText(texts, "@QMV_ReportPlantTitle.0");
  const std::string headLine = title + " - " + report.heading + " - " + report.from + " - " + report.to;
  return layoutPdf(texts, title + " " + report.from + " " + report.to, headLine, made,
                   [&](Pages& pages) { PlantLayout(report, texts, pages).run(); });
}

void writePlantReportPdf(const PlantReport& report, const hmi::Texts& texts,
                         const std::filesystem::path& file) {
  // The empty path leaves the plant report's file unconfined, wherever the caller places it.
  writePdf(plantReportPdf(report, texts, QDateTime::currentDateTime()), file, {});
}

}  // namespace qmv::report
