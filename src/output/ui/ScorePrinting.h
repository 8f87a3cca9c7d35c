#pragma once
// Printing a score through Qt's print support (CUPS queues, or a PDF file
// where there is no printer): the document's paper forced into a printer,
// and every page in the printer's range drawn as one sheet at true size.
// Shared by the print and preview commands and `melonta --print`.

#include <QString>

class QPrinter;

namespace melonta {

class CMelontaDoc;

namespace ScorePrinting {

// Paper size, orientation and source of the document, full-page mode (the
// score's page is the whole sheet) and the page range 1 to the page count.
void applyDocumentPaper(QPrinter &printer, const CMelontaDoc &document);

// Prints the pages the printer's range chooses (all when none is chosen),
// with the printer's copies where its print system does not make them;
// `copies` false draws each page once (the preview).
bool printDocument(QPrinter &printer, const CMelontaDoc &document, QString *error, bool copies = true);

// `melonta --print`: the named printer, or the default one for an empty
// name, with the document's paper, all pages, without asking.
bool printWithoutDialog(const CMelontaDoc &document, const QString &printerName, QString *error);

} // namespace ScorePrinting
} // namespace melonta
