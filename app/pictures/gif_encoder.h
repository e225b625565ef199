#pragma once
// GIF writing through giflib (Qt reads GIF but does not write it): one frame, GIF89a, a global
// palette of at most 256 colours (the image's own colours when they fit, else giflib's median cut
// with each entry the mean of the colours it stands for); pixels with alpha below one half become
// the transparent colour, palette index 0, named by a Graphic Control Extension.

#include <QByteArray>
#include <QImage>

namespace qmv::pictures {

// The GIF file's bytes; empty when the image is null, wider or higher than GIF allows (65535) or
// giflib fails.
QByteArray encodeGif(const QImage& image);
bool writeGif(const QImage& image, const QString& file);

}  // namespace qmv::pictures
