#pragma once
// Image export: the all-pages image written in the format its file name
// asks for. The extension chooses the encoder whatever its case ("jpg" and
// "tif" included); GIF, which Qt does not write, goes through giflib. The
// file is written whole or not at all, and every failure says why.

#include <QImage>
#include <QString>
#include <QStringList>

namespace melonta {

struct PageSource;

namespace ImageExport {

// The filter of the export dialog (Qt's form of the listed formats), and
// the extension proposed when the user types none.
QString dialogFilter();
inline constexpr auto kDefaultSuffix = "bmp";

// The proposed file name: the document's title up to its first ".", or the
// whole title when it has none or starts with one.
QString proposedName(const QString &title);

// The encoder format ("png", "jpeg", "bmp", "tiff", "gif") of a file name,
// or empty when its extension names none.
QByteArray formatForPath(const QString &path);

// The image formats written (lower case, without the dot).
const QStringList &extensions();

// Largest side each format can hold (0: only the image's own limits).
int maxSideFor(const QByteArray &format);

// Writes `image` to `path` in `format`. A failure leaves no file (an
// existing file stays as it was) and sets *error to one sentence.
bool writeImage(const QImage &image, const QString &path, const QByteArray &format, QString *error);

// The whole command: the all-pages image at `zoom` in the format of the
// path's extension. Too large an image is refused with a message before
// any memory is taken.
bool exportDocument(const PageSource &source, double zoom, const QString &path, QString *error);

} // namespace ImageExport
} // namespace melonta
