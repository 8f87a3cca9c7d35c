#pragma once
// PNG encoding of grey images through zlib alone. A score's all-pages image
// is a few dozen megapixels of mostly white paper: libpng's filter search
// and general-purpose compression spend most of the export on it. Rows are
// stored unfiltered and deflated with run-length matching, which finds the
// white runs at a fraction of the cost, for files about a seventh larger.

#include <QIODevice>
#include <QImage>
#include <QString>

namespace melonta {

// Writes a Format_Grayscale8 `image` as an 8-bit grey PNG to `device`;
// false with *error set on failure (nothing is promised about what was
// written then).
bool writeGreyPng(const QImage &image, QIODevice &device, QString *error);

} // namespace melonta
