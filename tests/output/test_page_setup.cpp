// Page setup: the paper codes kept in score files against Qt's page sizes,
// a dialog's layout (hundredths of a millimetre) truncated to document
// units, and the text rectangle and layout that follow.
#include "output/PageSetup.h"

#include "document/ScoreText.h"
#include "score/CMelontaDoc.h"

#include <gtest/gtest.h>

using namespace melonta;

namespace {

// QPrinter::Auto, without linking print support.
constexpr int kPrinterAuto = 6;

QPageLayout dialogLayout(QPageSize::PageSizeId id, QPageLayout::Orientation orientation, double marginMm)
{
    return QPageLayout(QPageSize(id), orientation, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                       QPageLayout::Millimeter);
}

} // namespace

TEST(PageSetup, twentyMillimetreMarginsOnA4GiveTheTextRectangle)
{
    const PageSetupValues values
        = PageSetup::valuesFromLayout(dialogLayout(QPageSize::A4, QPageLayout::Portrait, 20.0), kPrinterAuto);
    EXPECT_EQ(values.paperWidth, 840);
    EXPECT_EQ(values.paperHeight, 1188);
    EXPECT_EQ(values.margins, (Box{80, 80, 80, 80}));
    EXPECT_EQ(values.paperCode, PaperCode::A4);
    EXPECT_EQ(values.orientation, PaperCode::Portrait);
    EXPECT_EQ(values.paperSource, PaperCode::SourceAuto);

    CMelontaDoc doc;
    for (uint32_t code : {0x4E01u, 0x4E02u, 13u, 0x4E03u})
        doc.text().typeCode(code, nullptr, 0);
    PageSetup::apply(doc, values);
    EXPECT_EQ(doc.text().textRectangle(), (Box{100, 100, 780, 1128}));
    EXPECT_EQ(doc.margins(), (Box{80, 80, 80, 80}));
    // Laid out again: the first cell starts at the new left margin.
    EXPECT_EQ(doc.text().cell(0).box.left, 100);
    EXPECT_EQ(PageSetup::valuesOf(doc), values);
}

TEST(PageSetup, hundredthsOfAMillimetreAreTruncatedToQuarterMillimetres)
{
    struct Case {
        int64_t hundredths;
        int32_t units;
    };
    for (const Case c : {Case{2000, 80}, Case{1999, 79}, Case{1975, 79}, Case{1974, 78}, Case{0, 0}, Case{24, 0}}) {
        SCOPED_TRACE(c.hundredths);
        EXPECT_EQ(PageSetup::unitsFromHundredthsMm(c.hundredths), c.units);
    }
    // Through a dialog layout: 19.99 mm on every side.
    const PageSetupValues values
        = PageSetup::valuesFromLayout(dialogLayout(QPageSize::A4, QPageLayout::Portrait, 19.99), kPrinterAuto);
    EXPECT_EQ(values.margins, (Box{79, 79, 79, 79}));
}

TEST(PageSetup, paperCodesMapToPageSizesAndBack)
{
    struct Case {
        int16_t code;
        QPageSize::PageSizeId id;
        int32_t width, height; // portrait, document units
    };
    const Case cases[] = {
        {PaperCode::A3, QPageSize::A3, 1188, 1680},      {PaperCode::A4, QPageSize::A4, 840, 1188},
        {PaperCode::A5, QPageSize::A5, 592, 840},        {PaperCode::B4, QPageSize::JisB4, 1028, 1456},
        {PaperCode::B5, QPageSize::JisB5, 728, 1028},    {PaperCode::Letter, QPageSize::Letter, 863, 1117},
        {PaperCode::Legal, QPageSize::Legal, 863, 1422},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PageSetup::pageSizeIdForCode(c.code), c.id);
        EXPECT_EQ(PageSetup::codeForPageSize(QPageSize(c.id)), c.code);
        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            const PageSetupValues values
                = PageSetup::valuesFromLayout(dialogLayout(c.id, orientation, 10), kPrinterAuto);
            const bool landscape = orientation == QPageLayout::Landscape;
            EXPECT_EQ(values.paperCode, c.code);
            EXPECT_EQ(values.orientation, landscape ? PaperCode::Landscape : PaperCode::Portrait);
            EXPECT_EQ(values.paperWidth, landscape ? c.height : c.width);
            EXPECT_EQ(values.paperHeight, landscape ? c.width : c.height);
            // The document's values give the same paper back.
            const QPageLayout back = PageSetup::pageLayoutOf(values);
            EXPECT_EQ(back.pageSize().id(), c.id);
            EXPECT_EQ(back.orientation(), orientation);
            EXPECT_EQ(PageSetup::valuesFromLayout(back, kPrinterAuto), values);
        }
    }
}

TEST(PageSetup, aPaperWithoutAStandardSizeStaysCustom)
{
    PageSetupValues values;
    values.paperCode = PaperCode::Custom;
    values.paperWidth = 600; // 150 mm
    values.paperHeight = 1000; // 250 mm
    const QPageLayout layout = PageSetup::fullPageLayoutOf(values);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Custom);
    EXPECT_EQ(layout.fullRect(QPageLayout::Millimeter).size(), QSizeF(150, 250));
    const PageSetupValues back = PageSetup::valuesFromLayout(layout, kPrinterAuto);
    EXPECT_EQ(back.paperCode, PaperCode::Custom);
    EXPECT_EQ(back.paperWidth, 600);
    EXPECT_EQ(back.paperHeight, 1000);

    // A code that disagrees with the stored size does not win over it.
    values.paperCode = PaperCode::A4;
    EXPECT_EQ(PageSetup::fullPageLayoutOf(values).fullRect(QPageLayout::Millimeter).size(), QSizeF(150, 250));
}

TEST(PageSetup, paperSourcesMapBothWays)
{
    for (int16_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15})
        EXPECT_EQ(PageSetup::codeForPrinterSource(PageSetup::printerSourceForCode(code)), code) << code;
    EXPECT_EQ(PageSetup::printerSourceForCode(7), kPrinterAuto);
    EXPECT_EQ(PageSetup::printerSourceForCode(14), 11);
    EXPECT_EQ(PageSetup::printerSourceForCode(999), kPrinterAuto);
}
