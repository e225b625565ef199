#pragma once
// A small GIF89a writer (Qt reads GIF but does not write it): one frame, a 256-colour global
// palette of the image's most frequent colours (the rest mapped to the nearest of them), LZW
// compressed; pixels with alpha below one half become the transparent colour.

#include <QByteArray>
#include <QImage>

namespace qmv::pictures {

QByteArray encodeGif(const QImage& image);
bool writeGif(const QImage& image, const QString& file);

}  // namespace qmv::pictures
