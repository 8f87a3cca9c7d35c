// The manual inside the program: the help window finds the manual shipped
// beside the built program, shows its title and its pictures, follows links
// to other pages itself and hands web links to the desktop, and says so
// when a page is missing.
#include "WidgetTestApplication.h"
#include "app/HelpWindow.h"
#include "document/UserMessages.h"

#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <gtest/gtest.h>
#include <memory>

namespace melonta {
namespace {

class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { messages << text; }
    QStringList messages;
};

// The names of the pictures the page shown refers to.
QStringList pictureNames(const QTextDocument &document)
{
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
    return names;
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserMessages::setSink(&sink);
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        owner.reset();
        UserMessages::setSink(nullptr);
    }

    HelpWindow *openManual()
    {
        HelpWindow *help = HelpWindow::showManual(owner.get());
        if (help)
            help->setUrlOpener([this](const QUrl &url) {
                opened << url;
                return openerSucceeds;
            });
        return help;
    }
    QString source(HelpWindow *help) const { return QFileInfo(help->browser()->source().toLocalFile()).fileName(); }

    RecordingSink sink;
    std::unique_ptr<QWidget> owner;
    QList<QUrl> opened;
    bool openerSucceeds = true;
};

TEST_F(HelpWindowTest, showsTheShippedManualWithItsTitleAndPictures)
{
    ASSERT_FALSE(HelpWindow::manualPath().isEmpty()) << "no docs folder beside the built program";
    HelpWindow *help = openManual();
    ASSERT_NE(help, nullptr) << sink.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(source(help), QStringLiteral("manual.md"));
    EXPECT_EQ(help->pageTitle(), QStringLiteral("Melonta 使用帮助"));
    EXPECT_EQ(help->windowTitle(), help->pageTitle());
    // Rendered as Markdown: the heading is a heading, not "# ..." text.
    EXPECT_FALSE(help->browser()->toPlainText().contains(QStringLiteral("# Melonta")));

    const QStringList pictures = pictureNames(*help->browser()->document());
    ASSERT_FALSE(pictures.isEmpty());
    for (const QString &name : pictures) {
        SCOPED_TRACE(name.toStdString());
        const QVariant resource = help->browser()->loadResource(QTextDocument::ImageResource, QUrl(name));
        ASSERT_TRUE(resource.isValid());
        EXPECT_FALSE(QImage::fromData(resource.toByteArray()).isNull());
    }

    // The same window comes back for a second request.
    EXPECT_EQ(HelpWindow::showManual(owner.get()), help);
}

TEST_F(HelpWindowTest, pagesOfTheManualOpenInsideAndOtherLinksGoToTheDesktop)
{
    HelpWindow *help = openManual();
    ASSERT_NE(help, nullptr);
    QPushButton *backButton = nullptr;
    for (QPushButton *b : help->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("后退"))
            backButton = b;
    ASSERT_NE(backButton, nullptr);
    EXPECT_FALSE(backButton->isEnabled());

    help->followLink(QUrl(QStringLiteral("keyboard.md")));
    EXPECT_EQ(source(help), QStringLiteral("keyboard.md"));
    EXPECT_NE(help->pageTitle(), QStringLiteral("Melonta 使用帮助"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(backButton->isEnabled());
    backButton->click();
    EXPECT_EQ(source(help), QStringLiteral("manual.md"));
    EXPECT_EQ(help->pageTitle(), QStringLiteral("Melonta 使用帮助"));

    // Web pages and files that are no pages go to the desktop.
    help->followLink(QUrl(QStringLiteral("https://www.example.org/jianpu")));
    help->followLink(QUrl(QStringLiteral("screenshot.png")));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.example.org/jianpu")));
    EXPECT_TRUE(opened[1].isLocalFile());
    EXPECT_EQ(QFileInfo(opened[1].toLocalFile()).fileName(), QStringLiteral("screenshot.png"));
    EXPECT_EQ(source(help), QStringLiteral("manual.md"));

    // When the desktop cannot open it, or the page is missing, the user is told.
    openerSucceeds = false;
    help->followLink(QUrl(QStringLiteral("https://www.example.org/")));
    help->followLink(QUrl(QStringLiteral("no-such-page.md")));
    ASSERT_EQ(sink.messages.size(), 2);
    EXPECT_TRUE(sink.messages[0].contains(QStringLiteral("https://www.example.org/")));
    EXPECT_TRUE(sink.messages[1].contains(QStringLiteral("no-such-page.md")));
    EXPECT_EQ(source(help), QStringLiteral("manual.md"));
}

TEST_F(HelpWindowTest, aMissingManualIsReportedByName)
{
    HelpWindow help;
    EXPECT_FALSE(help.openPage(QStringLiteral("/nonexistent-melonta/docs/manual.md")));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].contains(QStringLiteral("/nonexistent-melonta/docs/manual.md")));
}

TEST_F(HelpWindowTest, everyButtonIsNamedByItsText)
{
    HelpWindow help;
    const QList<QPushButton *> buttons = help.findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 4);
    for (QPushButton *b : buttons)
        EXPECT_EQ(b->accessibleName(), b->text());
}

} // namespace
} // namespace melonta
