#pragma once
// The document's page setup and the print system's page layouts: the
// Windows paper, orientation and paper-source codes the score file keeps,
// mapped to QPageSize and QPrinter's values, and the conversion of a page
// layout chosen in a dialog (hundredths of a millimetre, truncated to
// quarter millimetres) into the document's paper size and margins.

#include "document/Box.h"

#include <QPageLayout>
#include <QPageSize>
#include <cstdint>

namespace melonta {

class CMelontaDoc;

namespace PaperCode {
constexpr int16_t Letter = 1;
constexpr int16_t Legal = 5;
constexpr int16_t A3 = 8;
constexpr int16_t A4 = 9;
constexpr int16_t A5 = 11;
constexpr int16_t B4 = 12; // JIS B4
constexpr int16_t B5 = 13; // JIS B5
constexpr int16_t Custom = 256; // a size of the user's own

constexpr int16_t Portrait = 1;
constexpr int16_t Landscape = 2;

constexpr int16_t SourceAuto = 7;
} // namespace PaperCode

// What page setup stores in the document, in document units (0.25 mm).
struct PageSetupValues {
    int32_t paperWidth = 840;
    int32_t paperHeight = 1188;
    Box margins{40, 50, 40, 50};
    int16_t paperCode = PaperCode::A4;
    int16_t orientation = PaperCode::Portrait;
    int16_t paperSource = PaperCode::SourceAuto;

    friend bool operator==(const PageSetupValues &, const PageSetupValues &) = default;
};

namespace PageSetup {

// The page size of a Windows paper code (QPageSize::Custom for codes the
// print system does not know).
QPageSize::PageSizeId pageSizeIdForCode(int16_t code);
// The Windows code of a page size; Custom (256) for sizes without one.
int16_t codeForPageSize(const QPageSize &size);

// QPrinter's paper source (QPrinter::PaperSource's value) for a Windows
// paper-source code and back; automatic selection for unknown codes.
int printerSourceForCode(int16_t code);
int16_t codeForPrinterSource(int printerSource);

// The page setup the document holds.
PageSetupValues valuesOf(const CMelontaDoc &document);

// The document's paper as a page layout in millimetres, with its margins:
// a standard size when the paper is one (within a fraction of a
// millimetre), otherwise a custom size of exactly the paper.
QPageLayout pageLayoutOf(const PageSetupValues &values);
// The same paper without margins: printing and PDF place the whole page
// themselves.
QPageLayout fullPageLayoutOf(const PageSetupValues &values);

// Hundredths of a millimetre to document units, truncated as the dialog's
// values are (1999 gives 79).
int32_t unitsFromHundredthsMm(int64_t hundredths);
int64_t hundredthsMmFromUnits(int32_t units);

// What a page-setup dialog's layout (paper, orientation, margins) and paper
// source give the document.
PageSetupValues valuesFromLayout(const QPageLayout &layout, int printerSource);

// Stores the values in the document: paper size, margins, the three codes;
// the text rectangle follows and the text is laid out again. The caller
// ends the edit (page count, undo step) as every edit ends.
void apply(CMelontaDoc &document, const PageSetupValues &values);

} // namespace PageSetup
} // namespace melonta
