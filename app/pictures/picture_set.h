#pragma once
// Every picture the control and the panel load, drawn for one panel resolution: the key pictures
// and background pictures of the component folder and the footer pictures of "Standard".

#include <QImage>
#include <QString>
#include <vector>

namespace qmv::pictures {

struct PictureFile {
  QString relativePath;  // below the panel project, "/"-separated, e.g.
                         // QMV_VazezeDur/QMV_VazezeDur_Status_1280.gif
  QImage image;
};

// The panel's pixel geometry of the status table at one resolution, as start-up and the mode
// layout place it (15 twips per pixel).
struct TableGeometry {
  int resolution;
  double scaleX, scaleY;
  int lineWidth;
  int rowTop[19];  // top of each row's mark key
  int rowHeight;
  int tableTop, tableBottom;                          // the frame, one pixel around the mark keys
  int x(double largeTwips, double smallTwips) const;  // a column figure of the mode layout in pixels
  int y(double designTwips) const;                    // a design height scaled by ScaleY, in pixels
};
TableGeometry tableGeometry(int resolution);

enum class Key { Status, Warning, Reject, ZoomPl, ZoomMi, Sort1, Sort2, Mark, More };

QImage keyPicture(Key key, int resolution);
// Mode 1..3; `hScheme`: the grey "_H_" colour scheme, else the "_F_" one.
QImage backgroundPicture(int mode, bool hScheme, int resolution);
// A footer key picture: caption and symbol on a key face; `exit` in red, an empty one plain.
QImage footerPicture(const QString& caption, const QString& symbol, int resolution, bool exit = false);

// Every picture for the resolutions 800, 1024 and 1280.
std::vector<PictureFile> allPictures();

// Writes all pictures below `projectRoot` (GIF through giflib, BMP by Qt); false with `error`
// when a file cannot be written.
bool writeAll(const QString& projectRoot, QString* error);

}  // namespace qmv::pictures
