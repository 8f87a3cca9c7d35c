/*
 * Converts between the page setup the document stores and Qt's print types. The document keeps
 * quarter-millimetre units plus Windows paper, orientation and source codes. Paper codes map
 * through QPageSize's Windows ids and paper sources through fixed offsets. A layout gets a
 * standard page size only when that size agrees with the stored paper. A dialog's layout comes
 * back as values rounded to hundredths of a millimetre, then truncated to units. apply writes
 * values into the document and lays the text out again, and valuesOf reads them back.
 */
#include "output/PageSetup.h"

#include "document/ScoreText.h"
#include "score/CMelontaDoc.h"

#include <QMarginsF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace melonta::PageSetup {

namespace {

// Windows paper-source codes from 1 (upper tray) to 11 (large capacity) are
// one above QPrinter's; cassette and form source follow after a gap.
constexpr int16_t kCassette = 14;
constexpr int16_t kFormSource = 15;
constexpr int kPrinterAuto = 6; // QPrinter::Auto
constexpr int kPrinterCassette = 11; // QPrinter::Cassette
constexpr int kPrinterFormSource = 12; // QPrinter::FormSource

// A page size's width and height in document units, portrait.
QSize unitsOf(const QPageSize &size)
{
    // Millimetres × 4, rounded: A4's 210 × 297 mm gives 840 × 1188.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QSize(int(std::lround(mm.width() * 4)), int(std::lround(mm.height() * 4)));
}

} // namespace

QPageSize::PageSizeId pageSizeIdForCode(int16_t code)
{
    // Zero, negative and Custom codes are custom sizes. Any other code goes through QPageSize's
    // Windows-id lookup, which gives Custom for ids it does not know.
    if (code <= 0 || code == PaperCode::Custom)
        return QPageSize::Custom;
    return QPageSize::id(int(code));
}

int16_t codeForPageSize(const QPageSize &size)
{
    if (!size.isValid() || size.id() == QPageSize::Custom)
        return PaperCode::Custom;
    const int code = size.windowsId();
    // Windows ids of 0 or below, or of 256 and up, are stored as Custom.
    return code > 0 && code < PaperCode::Custom ? int16_t(code) : PaperCode::Custom;
}

int printerSourceForCode(int16_t code)
{
    // Codes 1..11 map to 0..10, 14 to Cassette (11) and 15 to FormSource (12). Codes 12, 13, 0 and
    // any other fall back to Auto (6).
    if (code >= 1 && code <= 11)
        return code - 1;
    if (code == kCassette)
        return kPrinterCassette;
    if (code == kFormSource)
        return kPrinterFormSource;
    return kPrinterAuto;
}

int16_t codeForPrinterSource(int printerSource)
{
    // The inverse of printerSourceForCode. Auto (6) lies in 0..10 and so becomes 7, the same as
    // SourceAuto.
    if (printerSource >= 0 && printerSource <= 10)
        return int16_t(printerSource + 1);
    if (printerSource == kPrinterCassette)
        return kCassette;
    if (printerSource == kPrinterFormSource)
        return kFormSource;
    return PaperCode::SourceAuto;
}

PageSetupValues valuesOf(const CMelontaDoc &document)
{
    PageSetupValues values;
    values.paperWidth = document.pageWidth();
    values.paperHeight = document.pageHeight();
    values.margins = document.margins();
    values.paperCode = document.paperSize();
    values.orientation = document.orientation();
    values.paperSource = document.paperSource();
    return values;
}

QPageLayout fullPageLayoutOf(const PageSetupValues &values)
{
    // At least 4 units (1 mm) each way, so the page size is never zero.
    const int32_t width = std::max(values.paperWidth, 4);
    const int32_t height = std::max(values.paperHeight, 4);
    // The dimensions decide the orientation; only square paper uses the stored flag. 1188 × 840 is
    // landscape with portrait size 840 × 1188.
    const bool landscape = width > height || (width == height && values.orientation == PaperCode::Landscape);
    const QSize portrait(std::min(width, height), std::max(width, height));

    QPageSize size;
    // The stored code names the paper when its size agrees with the page
    // model; otherwise any standard size of these dimensions; otherwise the
    // paper itself.
    if (const QPageSize::PageSizeId id = pageSizeIdForCode(values.paperCode); id != QPageSize::Custom) {
        const QSize standard = unitsOf(QPageSize(id));
        // The standard size must agree within one unit (0.25 mm) per side. Code 9 with 840 × 1188
        // keeps A4, but 845 × 1188 falls through to the size built from the paper.
        if (std::abs(standard.width() - portrait.width()) <= 1 && std::abs(standard.height() - portrait.height()) <= 1)
            size = QPageSize(id);
    }
    // FuzzyMatch lets QPageSize snap these millimetres to a standard size when one is close
    // enough.
    if (!size.isValid())
        size = QPageSize(QSizeF(portrait.width() / 4.0, portrait.height() / 4.0), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    // The size is always given portrait; the orientation flag turns it. Margins start at zero.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

QPageLayout pageLayoutOf(const PageSetupValues &values)
{
    QPageLayout layout = fullPageLayoutOf(values);
    const Box &m = values.margins;
    // Margins the paper cannot hold are left at zero rather than refused.
    layout.setMargins(QMarginsF(std::max(m.left, 0) / 4.0, std::max(m.top, 0) / 4.0, std::max(m.right, 0) / 4.0,
                                std::max(m.bottom, 0) / 4.0));
    return layout;
}

int32_t unitsFromHundredthsMm(int64_t hundredths)
{
    // Integer division truncates toward zero: 1999 gives 79 and -1999 gives -79. The clamp keeps
    // extreme inputs inside int32.
    return int32_t(std::clamp<int64_t>(hundredths / 25, INT32_MIN, INT32_MAX));
}

// Exact for every unit count. Converting back returns the same units only from multiples of 25.
int64_t hundredthsMmFromUnits(int32_t units) { return int64_t(units) * 25; }

PageSetupValues valuesFromLayout(const QPageLayout &layout, int printerSource)
{
    // Millimetres to whole hundredths first, as the dialog reports them.
    const auto hundredths = [](qreal mm) { return int64_t(std::llround(mm * 100.0)); };
    PageSetupValues values;
    // fullRect follows the orientation, so a landscape A4 layout gives width 297 mm, which becomes
    // 29700 hundredths and 1188 units.
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    values.paperWidth = unitsFromHundredthsMm(hundredths(paper.width()));
    values.paperHeight = unitsFromHundredthsMm(hundredths(paper.height()));
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    values.margins = Box{unitsFromHundredthsMm(hundredths(m.left())), unitsFromHundredthsMm(hundredths(m.top())),
                         unitsFromHundredthsMm(hundredths(m.right())), unitsFromHundredthsMm(hundredths(m.bottom()))};
    values.paperCode = codeForPageSize(layout.pageSize());
    values.orientation = layout.orientation() == QPageLayout::Landscape ? PaperCode::Landscape : PaperCode::Portrait;
    values.paperSource = codeForPrinterSource(printerSource);
    return values;
}

void apply(CMelontaDoc &document, const PageSetupValues &values)
{
    // The geometry is stored before relayout so the text reflows into the new page.
    document.setPageGeometry(values.paperWidth, values.paperHeight, values.margins);
    document.setPrinterSettings(values.paperCode, values.orientation, values.paperSource);
    document.text().relayout();
}

} // namespace melonta::PageSetup
