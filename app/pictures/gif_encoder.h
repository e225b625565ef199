#pragma once
// A small GIF89a writer (Qt reads GIF but does not write it): one frame, a 256-colour global
// palette (the image's own colours when they fit, else a median cut of them), LZW compressed;
// pixels with alpha below one half become the transparent colour.

#include <QByteArray>
#include <QImage>

namespace qmv::pictures {

QByteArray encodeGif(const QImage& image);
bool writeGif(const QImage& image, const QString& file);

}  // namespace qmv::pictures
