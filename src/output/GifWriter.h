#pragma once
// GIF encoding through giflib, for the image formats Qt reads but does not
// write: the picture is reduced to a 256-colour palette by Qt and written
// as one uncompressed-palette GIF89a frame.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

namespace melonta {

// Writes `image` as GIF to `device`; false with *error set on failure.
bool writeGif(const QImage &image, QIODevice &device, QString *error);

} // namespace melonta
