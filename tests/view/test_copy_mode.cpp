// Copy mode of the score view: the hint each time it is switched on, a
// dragged rectangle or a double-click putting SVG and PNG on the clipboard
// and ending the mode, and a plain click staying an ordinary click.
#include "ViewTestSupport.h"

#include "controls/CommandIds.h"
#include "document/UserMessages.h"
#include "output/PagePainter.h"
#include "output/PagedOutput.h"
#include "output/ScoreCopy.h"
#include "view/CopyMode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

using namespace melonta;

namespace {

class RecordedMessages final : public MessageSink {
public:
    RecordedMessages() { UserMessages::setSink(this); }
    ~RecordedMessages() override { UserMessages::setSink(nullptr); }
    void showMessage(const QString &text) override { shown << text; }
    QStringList shown;
};

class CopyModeTest : public ScoreViewTest {
protected:
    RecordedMessages messages;

    QImage clipboardPng() const
    {
        QImage image;
        image.loadFromData(QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(ScoreCopy::kPngMimeType)),
                           "png");
        return image;
    }

    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    }
};

} // namespace

TEST_F(CopyModeTest, eachSwitchingOnShowsTheHintAndTheCommandIsChecked)
{
    view->runCommand(cmd::CopyToClipboard);
    EXPECT_TRUE(view->commandState(cmd::CopyToClipboard).checked);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
    view->runCommand(cmd::CopyToClipboard);
    EXPECT_FALSE(view->commandState(cmd::CopyToClipboard).checked);
    EXPECT_NE(view->viewport()->cursor().shape(), Qt::CrossCursor);
    view->runCommand(cmd::CopyToClipboard);
    EXPECT_EQ(messages.shown, QStringList({CopyMode::hintText(), CopyMode::hintText()}));
}

TEST_F(CopyModeTest, aDoubleClickCopiesTheWholeScoreAndEndsTheMode)
{
    QTest::keyClicks(view.get(), QStringLiteral("1 2 3"));
    for (int presses = 0; text().pageCount() < 3 && presses < 500; ++presses)
        QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClicks(view.get(), QStringLiteral("5 6"));
    view->initialUpdate();
    ASSERT_EQ(document->pageCount(), 3);
    view->runCommand(cmd::CopyToClipboard);
    messages.shown.clear();

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(view->copyMode().isOn());
    EXPECT_EQ(messages.shown, QStringList{CopyMode::successText()});
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(ScoreCopy::kSvgMimeType)));
    EXPECT_TRUE(data->data(QString::fromLatin1(ScoreCopy::kSvgMimeType)).contains("<path"));
    // Every page with the border around them, one pixel a unit.
    EXPECT_EQ(clipboardPng().size(), QSize(880, 3 * 1188 + 40));
    // The release after the double-click does not switch the mode back on.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(view->copyMode().isOn());
}

TEST_F(CopyModeTest, aDraggedRectangleCopiesThatRegion)
{
    QTest::keyClicks(view.get(), QStringLiteral("1 2 3"));
    view->runCommand(cmd::ZoomRestore);
    view->runCommand(cmd::CopyToClipboard);
    messages.shown.clear();
    const QPoint from = view->toDevice(QPointF(40, 60));
    const QPoint to = view->toDevice(QPointF(440, 260));
    drag(from, to);
    EXPECT_FALSE(view->copyMode().isOn());
    EXPECT_EQ(messages.shown, QStringList{CopyMode::successText()});
    const QSize size = clipboardPng().size();
    EXPECT_NEAR(size.width(), 400, 2);
    EXPECT_NEAR(size.height(), 200, 2);
}

TEST_F(CopyModeTest, aClickWithoutADragIsAnOrdinaryClickAndTheModeStays)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    view->runCommand(cmd::CopyToClipboard);
    QGuiApplication::clipboard()->clear();
    const QPoint onFirstCell = view->toDevice(QPointF(text().cell(0).box.left + 1, text().cell(0).box.top + 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onFirstCell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onFirstCell);
    EXPECT_EQ(text().caret(), 0);
    EXPECT_TRUE(view->copyMode().isOn());
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!data || !data->hasFormat(QString::fromLatin1(ScoreCopy::kSvgMimeType)));
}
