// The output commands with Qt's real dialogs: page setup changes the score
// as one undoable edit, print to a PDF file gives one sheet per page,
// preview offers every page one at a time, image export writes the chosen
// file, and the word count reaches the user.
#include "WidgetTestApplication.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "output/ui/OutputCommands.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/CMelontaView.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

class RecordedMessages final : public MessageSink {
public:
    RecordedMessages() { UserMessages::setSink(this); }
    ~RecordedMessages() override { UserMessages::setSink(nullptr); }
    void showMessage(const QString &text) override { shown << text; }
    QStringList shown;
};

// Runs `act` on the modal dialog of type T once it is shown; the test
// fails (and the dialog is rejected) if it never appears.
template <typename T> void whenShown(std::function<void(T *)> act, bool *seen)
{
    QTimer::singleShot(50, [act, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<T *>(modal)) {
            *seen = true;
            act(dialog);
        } else if (auto *other = qobject_cast<QDialog *>(modal)) {
            other->reject();
        }
    });
}

class OutputCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int row = 0; row < 400 && document.text().pageCount() < 3; ++row)
            for (uint32_t code : {0x4E01u, 0x4E02u, 13u})
                document.text().typeCode(code, nullptr, 0);
        document.setPageCount(document.text().pageCount());
        view.resize(800, 600);
        view.initialUpdate();
    }

    QTemporaryDir dir;
    RecordedMessages messages;
    CMelontaDoc document;
    CMelontaView view{&document};
};

} // namespace

TEST_F(OutputCommandsTest, pageSetupWithTwentyMillimetreMarginsIsOneUndoableEdit)
{
    ASSERT_EQ(document.pageCount(), 3);
    const int stepBefore = document.undoHistory().current();
    bool seen = false;
    whenShown<QDialog>(
        [](QDialog *dialog) {
            if (auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("unitCombo")))
                unit->setCurrentIndex(0); // millimetres
            for (const char *name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"})
                if (auto *box = dialog->findChild<QDoubleSpinBox *>(QString::fromLatin1(name)))
                    box->setValue(20.0);
            dialog->accept();
        },
        &seen);
    OutputCommands::pageSetup(&view, view);
    ASSERT_TRUE(seen);
    EXPECT_EQ(document.margins(), (Box{80, 80, 80, 80}));
    EXPECT_EQ(document.text().textRectangle(), (Box{100, 100, 780, 1128}));
    EXPECT_EQ(document.pageWidth(), 840);
    EXPECT_EQ(document.paperSize(), 9);
    EXPECT_EQ(document.undoHistory().current(), stepBefore + 1);
    EXPECT_EQ(view.documentSize().height(), document.pageHeight() * document.pageCount() + 40);

    // Cancel changes nothing.
    whenShown<QDialog>([](QDialog *dialog) { dialog->reject(); }, &seen);
    OutputCommands::pageSetup(&view, view);
    EXPECT_EQ(document.undoHistory().current(), stepBefore + 1);
    EXPECT_EQ(document.margins(), (Box{80, 80, 80, 80}));
}

TEST_F(OutputCommandsTest, printingToAPdfFileGivesOneSheetPerPage)
{
    QPrinter &printer = OutputCommands::applicationPrinter();
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    bool seen = false;
    whenShown<QDialog>([](QDialog *dialog) { dialog->accept(); }, &seen);
    OutputCommands::print(&view, view);
    ASSERT_TRUE(seen);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 3) << "sheets";
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595.000000 842.000000]"));
    EXPECT_TRUE(messages.shown.isEmpty());

    // Two copies of pages 2 to 3 into a PDF file, collated: 2 3 2 3.
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    whenShown<QDialog>(
        [&printer](QDialog *dialog) {
            dialog->accept();
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
        },
        &seen);
    OutputCommands::print(&view, view);
    ASSERT_TRUE(file.seek(0));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray copies = file.readAll();
    EXPECT_EQ(copies.count("/Type /Page\n") + copies.count("/Type /Page\r"), 4) << "sheets";
}

TEST_F(OutputCommandsTest, previewOffersEveryPageOneAtATime)
{
    bool seen = false;
    int pages = -1;
    QPrintPreviewWidget::ViewMode mode = QPrintPreviewWidget::AllPagesView;
    whenShown<QPrintPreviewDialog>(
        [&pages, &mode](QPrintPreviewDialog *dialog) {
            if (auto *preview = dialog->findChild<QPrintPreviewWidget *>()) {
                pages = preview->pageCount();
                mode = preview->viewMode();
            }
            dialog->reject();
        },
        &seen);
    OutputCommands::printPreview(&view, view);
    ASSERT_TRUE(seen);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(mode, QPrintPreviewWidget::SinglePageView);
}

TEST_F(OutputCommandsTest, imageExportWritesTheChosenFileAtTheViewsZoom)
{
    view.setZoom(1.0f);
    const QString png = dir.filePath(QStringLiteral("score.png"));
    bool seen = false;
    QString proposed;
    whenShown<QFileDialog>(
        [&proposed, this](QFileDialog *dialog) {
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->setDirectory(dir.path());
            // Typed into the name box, as a user does (selectFile leaves a
            // focused box alone).
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("score.png"));
            QMetaObject::invokeMethod(dialog, "accept");
        },
        &seen);
    OutputCommands::exportImage(&view, view, QStringLiteral("乐曲.mlo"));
    ASSERT_TRUE(seen);
    // The title up to its dot, with the default extension.
    EXPECT_EQ(proposed, QStringLiteral("乐曲.bmp"));
    EXPECT_EQ(QImageReader(png).size(), QSize(840, 3 * 1188));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(OutputCommandsTest, wordCountReachesTheUser)
{
    OutputCommands::wordCount(document);
    EXPECT_EQ(messages.shown, QStringList{document.wordCountReport()});
}
