#pragma once
// Score pages on paged and vector devices: one sheet per score page at true
// size (one document unit = 0.25 mm) for printers and PDF, and SVG drawings
// of a region of the stacked pages for export and the clipboard. Everything
// is drawn by the page painter; notation is drawn as outlines on export
// devices, so the output shows it without the notation fonts.

#include "document/Box.h"
#include "document/DeviceKind.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace melonta {

struct PageSource;

// Draws pages first..last (1-based, clamped), one per sheet, starting on
// the device's current sheet. The device's page layout decides the sheet;
// the page's corner lands on the sheet's corner (layouts without margins,
// or printers in full-page mode). False when the painter cannot start on
// the device.
bool paintPages(QPagedPaintDevice &device, const PageSource &source, int firstPage, int lastPage, DeviceKind kind);
// The same for any sequence of pages (1-based, clamped), one per sheet:
// copies made by the program repeat pages.
bool paintSheets(QPagedPaintDevice &device, const PageSource &source, const QList<int> &sheets, DeviceKind kind);

// The PDF of every page, one page of `layout`'s paper per score page,
// written atomically: a failure leaves no file and sets *error.
bool writePdf(const PageSource &source, const QPageLayout &layout, const QString &path, const QString &title,
              QString *error);

// The region of the stacked pages (document units) as an SVG drawing at
// true size; notation as paths. Empty on failure.
QByteArray svgOfRegion(const PageSource &source, const Box &region, const QString &title);

// Every page as one tall SVG drawing, like the all-pages image.
bool writeSvg(const PageSource &source, const QString &path, const QString &title, QString *error);

// The region a whole-score copy takes: from (0, 0) to the desk's far corner
// around all pages.
Box wholeScoreRegion(const PageSource &source);

} // namespace melonta
