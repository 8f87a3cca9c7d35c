#include "output/ui/OutputCommands.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "output/ImageExport.h"
#include "output/PagePainter.h"
#include "output/PageSetup.h"
#include "output/ui/ScorePrinting.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"

#include <QApplication>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <memory>

namespace melonta::OutputCommands {

namespace {

void showPrintFailure(const QString &why) { UserMessages::show(QStringLiteral("打印失败。\n%1").arg(why)); }

} // namespace

QPrinter &applicationPrinter()
{
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void pageSetup(QWidget *parent, CMelontaView &view)
{
    CMelontaDoc &document = *view.document();
    QPrinter &printer = applicationPrinter();
    // The dialog starts from the score's own paper and margins, so OK
    // without changes leaves the score as it was.
    const PageSetupValues current = PageSetup::valuesOf(document);
    printer.setFullPage(false);
    printer.setPageLayout(PageSetup::pageLayoutOf(current));
    printer.setPaperSource(QPrinter::PaperSource(PageSetup::printerSourceForCode(current.paperSource)));
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (dialog.exec() == QDialog::Accepted) {
        const PageSetupValues chosen = PageSetup::valuesFromLayout(printer.pageLayout(), printer.paperSource());
        if (!(chosen == current)) {
            PageSetup::apply(document, chosen);
            view.editor().finishEdit(document.text().pageCount(), true);
        }
    }
    // OK or Cancel: sizes, scroll ranges and caret follow the page model.
    view.initialUpdate();
}

void print(QWidget *parent, CMelontaView &view)
{
    const CMelontaDoc &document = *view.document();
    QPrinter &printer = applicationPrinter();
    ScorePrinting::applyDocumentPaper(printer, document);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, std::max(document.pageCount(), 1));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!ScorePrinting::printDocument(printer, document, &error))
        showPrintFailure(error);
}

void printPreview(QWidget *parent, CMelontaView &view)
{
    const CMelontaDoc &document = *view.document();
    QPrinter &printer = applicationPrinter();
    ScorePrinting::applyDocumentPaper(printer, document);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&document](QPrinter *target) {
        QString error;
        ScorePrinting::printDocument(*target, document, &error, false);
    });
    // One page at a time.
    if (auto *preview = dialog.findChild<QPrintPreviewWidget *>())
        preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    dialog.exec();
}

void exportImage(QWidget *parent, CMelontaView &view, const QString &title)
{
    CMelontaDoc &document = *view.document();
    // No selection marks in the picture (nor on screen afterwards).
    if (document.parts().clearSelection() > 0)
        view.viewport()->update();

    QFileDialog dialog(parent, QStringLiteral("导出图片格式"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromLatin1(ImageExport::kDefaultSuffix));
    dialog.setNameFilter(ImageExport::dialogFilter());
    dialog.selectFile(ImageExport::proposedName(title));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool written = ImageExport::exportDocument(PageSource::of(document), view.scale(), path, &error);
    QApplication::restoreOverrideCursor();
    if (!written)
        UserMessages::show(QStringLiteral("无法导出图片到文件 %1。\n%2").arg(path, error));
}

void wordCount(const CMelontaDoc &document) { UserMessages::show(document.wordCountReport()); }

} // namespace melonta::OutputCommands
