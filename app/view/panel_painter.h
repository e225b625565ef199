#pragma once
// Draws the element model of one control onto a page of the panel's size: twips to pixels at the
// host's twips per pixel, every visible element in drawing order, and the maker's components
// (header, scroll bar, footer, shift-select dialog) in a look of this panel's own. While it paints
// it records where the operator can press, so input and drawing never disagree.

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

#include "control/elements.h"
#include "data/archive.h"
#include "input/hit_area.h"
#include "lifecycle/row_trend.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "view/column_captions.h"

namespace qmv::panel {

struct PaintContext {
  const hmi::Texts* texts = nullptr;
  const hmi::Variables* variables = nullptr;
  QDateTime now;
  // The archive dialog's list, and the first row of it shown.
  std::vector<ArchivedShift> archive;
  int archiveFirst = 0;
  // What the operator holds down right now, drawn sunken.
  const forms::Element* heldElement = nullptr;
  int heldFooterKey = 0;
  int heldDialogButton = -1;  // the HitArea::Action of a held OK or Cancel
  QSize page;                 // the page's size in pixels
  // The table's column titles, over the background picture.
  ColumnCaptions captions;
  // The message box waiting for the operator's OK over the page; empty for none.
  QString message;
  // Each row's trend while it is switched on, drawn at the end of the row's designation in the
  // colour of the column whose figure it shows.
  std::optional<RowTrends> trend;
  QColor countColour{0, 255, 255}, timeColour{255, 255, 0};
  QString language;  // of the marks
};

struct DialogLayout;  // where the archive dialog's parts lie (panel_painter.cpp)

// Per element of the page, in drawing order (Elements::forEach), where it can be pressed.
using ElementHits = std::vector<std::vector<HitArea>>;

class PanelPainter {
 public:
  PanelPainter(const hmi::PathResolver& paths, float twipsPerPixel);

  // The page: the control's surface size in pixels.
  QSize pageSize(const Elements& ui) const;
  // Paints the whole page; `hits` (optional) receives the press areas, topmost last.
  void paint(QPainter& p, const Elements& ui, const PaintContext& ctx, std::vector<HitArea>* hits);
  // Paints, in drawing order, the elements that draw into `area` (page pixels), and gives each of
  // them its new press areas in `hits`; the others are not drawn and keep theirs.
  void paintArea(QPainter& p, const Elements& ui, const PaintContext& ctx, const QRegion& area,
                 ElementHits& hits);

  // The message box of `ctx` over the page drawn before (which it darkens): an error sign, the
  // text in the table's font, OK as large as a touch key; `hits` receives the page as modal and OK.
  void paintMessage(QPainter& p, const Elements& ui, const PaintContext& ctx, std::vector<HitArea>* hits);

  QRect pixels(const forms::Element& e) const;
  // Where an element draws on a page of `page` pixels: nothing while hidden, the whole page for
  // the surface and the open archive dialog (which darkens the page behind it), else its pixels.
  QRect drawnArea(const forms::Element& e, const QSize& page) const;

  // The archive dialog's rows: their height and how many it shows at once on a page of `page`.
  static int archiveRowHeight(const QSize& page);
  static int archiveRowsShown(const QSize& page);

  // Font family for a requested one: itself when installed, else the fallback "DejaVu Sans".
  static QString fontFamily(const QString& requested);

 private:
  void element(QPainter& p, const forms::Element& e, const PaintContext& ctx, std::vector<HitArea>* hits);
  void label(QPainter& p, const forms::Label& e, const PaintContext& ctx);
  void rowTrend(QPainter& p, const QRect& r, const RowTrend& t, const PaintContext& ctx);
  void textIndex(QPainter& p, const forms::TextIndex& e, const PaintContext& ctx);
  void shape(QPainter& p, const forms::Shape& e);
  void key(QPainter& p, const forms::Key& e, bool held, std::vector<HitArea>* hits);
  void header(QPainter& p, const forms::Header& e, const PaintContext& ctx, std::vector<HitArea>* hits);
  void scrollBar(QPainter& p, const forms::ScrollBar& e, std::vector<HitArea>* hits);
  void footer(QPainter& p, const forms::Footer& e, const PaintContext& ctx, std::vector<HitArea>* hits);
  void shiftSelect(QPainter& p, const forms::ShiftSelect& e, const PaintContext& ctx,
                   std::vector<HitArea>* hits);
  void archiveList(QPainter& p, const forms::ShiftSelect& e, const PaintContext& ctx, const DialogLayout& d,
                   const std::string& selection, std::vector<HitArea>* hits);
  void dialogButtons(QPainter& p, const forms::ShiftSelect& e, const PaintContext& ctx, const DialogLayout& d,
                     const std::string& selection, std::vector<HitArea>* hits);
  // A footer picture by its relative name, read once per file as it is; a null image when it cannot
  // be resolved or read.
  QImage footerPicture(const std::string& relativeName);
  // A disabled key's picture in grey, made once per picture.
  QImage greyed(const QImage& img);

  const hmi::PathResolver& paths_;
  float twips_;
  QHash<QString, QImage> footerCache_;
  QHash<qint64, QImage> greyCache_;
};

// Draws a raised (or, when `sunken`, latched) panel key face with its bevel.
void drawBevel(QPainter& p, const QRect& r, const QColor& face, const QColor& light, const QColor& highlight,
               const QColor& shadow, bool sunken, int bevel);

}  // namespace qmv::panel
