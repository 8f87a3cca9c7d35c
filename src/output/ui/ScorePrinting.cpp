#include "output/ui/ScorePrinting.h"

#include "output/PagePainter.h"
#include "output/PageSetup.h"
#include "output/PagedOutput.h"
#include "score/CMelontaDoc.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace melonta::ScorePrinting {

void applyDocumentPaper(QPrinter &printer, const CMelontaDoc &document)
{
    const PageSetupValues values = PageSetup::valuesOf(document);
    const QPageLayout layout = PageSetup::fullPageLayoutOf(values);
    printer.setFullPage(true);
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    printer.setPaperSource(QPrinter::PaperSource(PageSetup::printerSourceForCode(values.paperSource)));
    printer.setFromTo(0, 0);
    printer.setPrintRange(QPrinter::AllPages);
}

bool printDocument(QPrinter &printer, const CMelontaDoc &document, QString *error, bool copies)
{
    const PageSource source = PageSource::of(document);
    int first = 1;
    int last = std::max(source.pageCount, 1);
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = std::max(printer.toPage(), first);
    }
    // The sheet's corner is the page's corner whatever margins the dialog
    // showed: the score's own margins are inside its page.
    printer.setFullPage(true);
    // Print systems that make copies themselves (CUPS) get one; for a PDF
    // file the copies are sheets of their own, collated or page by page.
    const int copyCount = !copies || printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    QList<int> sheets;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copyCount; ++copy)
            for (int page = first; page <= last; ++page)
                sheets << page;
    } else {
        for (int page = first; page <= last; ++page)
            for (int copy = 0; copy < copyCount; ++copy)
                sheets << page;
    }
    if (!paintSheets(printer, source, sheets, DeviceKind::Printer)) {
        *error = printer.outputFileName().isEmpty()
                     ? QStringLiteral("cannot print on \"%1\"").arg(printer.printerName())
                     : QStringLiteral("cannot write \"%1\"").arg(printer.outputFileName());
        return false;
    }
    return true;
}

bool printWithoutDialog(const CMelontaDoc &document, const QString &printerName, QString *error)
{
    QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        const QString known = names.isEmpty() ? QStringLiteral("no printers are installed")
                                              : QStringLiteral("printers: %1").arg(names.join(QLatin1String(", ")));
        *error = printerName.isEmpty() ? QStringLiteral("there is no default printer (%1)").arg(known)
                                       : QStringLiteral("no printer is called \"%1\" (%2)").arg(printerName, known);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(document.path().isEmpty() ? QStringLiteral("Melonta") : QFileInfo(document.path()).fileName());
    applyDocumentPaper(printer, document);
    return printDocument(printer, document, error);
}

} // namespace melonta::ScorePrinting
