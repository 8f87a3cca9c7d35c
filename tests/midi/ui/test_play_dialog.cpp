// A performance run from a score view: the dialog's time format, the
// sounding cells inverted in the view while they play and cleared at the
// end, pause, and Esc and the stop button ending the performance early
// without the dialog closing before the player thread has ended.
#include "FakeTextServices.h"
#include "WidgetTestApplication.h"

#include "document/ScoreText.h"
#include "input/InputState.h"
#include "midi/MidiPlayer.h"
#include "midi/ui/PlayDialog.h"
#include "midi/ui/PlaybackCommand.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"
#include "view/editing/ScoreEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace melonta;

namespace {

// Each test runs one modal performance over a shown view. The environment variable is set before
// the document and view are created.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("MELONTA_MIDI_OUTPUT", "none");
        document = std::make_unique<CMelontaDoc>();
        view = std::make_unique<CMelontaView>(document.get(), nullptr, &input);
        view->resize(800, 600);
        view->show();
        view->initialUpdate();
    }
    // The view was built from a raw pointer to the document, so it is released first.
    void TearDown() override
    {
        view.reset();
        document.reset();
    }

    // Notation cells with "1".."7" quarter notes (tempo `tempo`), on the channels given.
    void addNotes(const QString &degrees, const std::vector<int> &channels, int tempo = 120,
                  const QString &octaveAndLength = QStringLiteral("00"))
    {
        // Each degree character gets its own glyph code, and the fake services map that glyph to
        // the degree followed by octaveAndLength, giving "100" for "1" with the default.
        LogFont font = LogFont::notationDefault();
        for (qsizetype i = 0; i < degrees.size(); ++i) {
            const auto glyph = static_cast<uint16_t>(0x9000 + degrees[i].unicode());
            services.glyphs.descriptors[glyph] = degrees[i] + octaveAndLength;
            document->text().insertCode(glyph, &font, 0);
            // insertCode leaves the caret after the new cell, so caret - 1 is the cell just
            // inserted.
            ScoreCell &cell = document->text().cell(document->text().caret() - 1);
            cell.channel = static_cast<uint8_t>(channels[static_cast<size_t>(i)]);
            cell.tempo = static_cast<uint8_t>(tempo);
        }
        document->text().relayout();
    }

    // Runs `during` every 5 ms while the play dialog is open.
    void whilePlaying(std::function<void(PlayDialog &)> during)
    {
        // play does not return until the modal dialog closes, so a timer driven by the dialog's
        // event loop is the only way to act while it is open. The local timer stops when this
        // function returns.
        QTimer poll;
        poll.setInterval(5);
        // Ticks before the dialog appears or after it closes do nothing, because no PlayDialog is
        // then the active modal widget.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<PlayDialog *>(QApplication::activeModalWidget()))
                during(*dialog);
        });
        poll.start();
        Playback::instance().play(*view, false, view.get());
    }

    FakeTextServices services;
    InputState input;
    std::unique_ptr<CMelontaDoc> document;
    std::unique_ptr<CMelontaView> view;
};

TEST(PlayDialog, formatsMinutesSecondsAndHundredths)
{
    // Arguments are in units of 0.1 ms: 754321 is 75432.1 ms, shown as 1 minute, 15 seconds and 43
    // hundredths.
    EXPECT_EQ(PlayDialog::formatTime(754321), QStringLiteral("01:15:43"));
    EXPECT_EQ(PlayDialog::formatTime(0), QStringLiteral("00:00:00"));
    // 600000 units make one minute, so this is 123 minutes. Minutes grow past two digits, and the
    // extra 99 units (9.9 ms) stay below one hundredth.
    EXPECT_EQ(PlayDialog::formatTime(600000u * 123 + 99), QStringLiteral("123:00:00"));
}

TEST_F(PlaybackTest, emptyScoreEndsByItselfWithZeroTimes)
{
    QString total;
    whilePlaying([&](PlayDialog &d) { total = d.totalLabel()->text(); });
    EXPECT_EQ(Playback::instance().player().isRunning(), false);
    // The dialog may close before the first poll, in which case the label is never read.
    EXPECT_TRUE(total.isEmpty() || total == QStringLiteral("总时间:00:00:00"));
}

// At tempo 240 each eighth lasts 125 ms, long enough for the 5 ms poll to see every highlight.
TEST_F(PlaybackTest, soundingCellsAreHighlightedPerChannelAndClearedAtTheEnd)
{
    // Cells 0 and 1 start together on channels 0 and 1; cell 2 follows on 0.
    addNotes(QStringLiteral("135"), {0, 1, 0}, 240, QStringLiteral("01")); // eighths of 125 ms
    std::set<std::pair<int, int>> seen; // (channel, cell)
    whilePlaying([&](PlayDialog &) {
        // Slots are indexed by channel, and -1 marks a slot with no sounding cell.
        const auto &shown = view->editor().playHighlights();
        for (int c = 0; c < ScoreEditor::kHighlightSlots; ++c)
            if (shown[static_cast<size_t>(c)] >= 0)
                seen.emplace(c, shown[static_cast<size_t>(c)]);
    });
    EXPECT_TRUE(seen.count({0, 0}));
    EXPECT_TRUE(seen.count({1, 1}));
    EXPECT_TRUE(seen.count({0, 2}));
    for (const std::pair<int, int> &s : seen)
        EXPECT_TRUE(s == std::make_pair(0, 0) || s == std::make_pair(1, 1) || s == std::make_pair(0, 2));
    // After the performance every slot is cleared back to -1.
    for (const int slot : view->editor().playHighlights())
        EXPECT_EQ(slot, -1);
}

TEST_F(PlaybackTest, theSoundingCellIsScrolledIntoTheWindow)
{
    view->resize(160, 120);
    // Tempo 240 with length code "03" gives notes of about 31 ms; 24 of them in a 160 × 120 view
    // put the last cell out of sight.
    addNotes(QString(24, QLatin1Char('1')), std::vector<int>(24, 0), 240, QStringLiteral("03")); // 31 ms each
    const QRect box = [&] {
        const Box &b = document->text().cell(23).box;
        return QRect(view->toDevice(QPointF(b.left, b.top)), view->toDevice(QPointF(b.right, b.bottom)));
    }();
    ASSERT_FALSE(view->viewport()->rect().contains(box)) << "the last cell must start out of sight";
    bool lastSeen = false;
    whilePlaying([&](PlayDialog &) {
        const int cell = view->editor().playHighlight(0);
        if (cell != 23)
            return;
        const Box &b = document->text().cell(cell).box;
        const QPoint bottomRight = view->toDevice(QPointF(b.right, b.bottom));
        // Tests the pixel just inside the cell's bottom-right corner, because the box's right and
        // bottom edges lie outside the cell.
        lastSeen = view->viewport()->rect().contains(bottomRight - QPoint(1, 1));
    });
    EXPECT_TRUE(lastSeen);
}

TEST_F(PlaybackTest, escapeStopsThePerformanceAndTheDialogClosesAfterTheThread)
{
    // At tempo 40 each quarter lasts 1.5 s, so seven of them take 10.5 s, or 105000 units.
    addNotes(QStringLiteral("1234567"), {0, 0, 0, 0, 0, 0, 0}, 40); // 10.5 s
    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    QString total;
    whilePlaying([&](PlayDialog &d) {
        // Waits 300 ms so the total label is filled in, and uses sent so that Esc is pressed only
        // once.
        if (clock.elapsed() < 300 || sent)
            return;
        total = d.totalLabel()->text();
        sent = true;
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(sent);
    // Ending well before the 10.5 s length shows that Esc stopped the performance.
    EXPECT_LT(clock.elapsed(), 3000);
    // play has returned, so the dialog is closed, and the player thread has already ended.
    EXPECT_FALSE(Playback::instance().player().isRunning());
    // 105000 units are shown as 0 minutes, 10 seconds and 50 hundredths.
    EXPECT_EQ(total, QStringLiteral("总时间:00:10:50"));
}

TEST_F(PlaybackTest, pauseHoldsTheClockAndTheStopButtonEndsIt)
{
    addNotes(QStringLiteral("1234567"), {0, 0, 0, 0, 0, 0, 0}, 40);
    QElapsedTimer clock;
    clock.start();
    int step = 0;
    QString elapsedWhenPaused;
    whilePlaying([&](PlayDialog &d) {
        // Works as a small state machine on the 5 ms poll: pause after 100 ms, read the elapsed
        // time after 300 ms, then check it is unchanged and press stop after 600 ms.
        if (step == 0 && clock.elapsed() > 100) {
            d.findChild<QPushButton *>(QStringLiteral("pauseButton"))->click();
            EXPECT_TRUE(d.paused());
            EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("pauseButton"))->text(), QStringLiteral("继续"));
            step = 1;
        } else if (step == 1 && clock.elapsed() > 300) {
            elapsedWhenPaused = d.elapsedLabel()->text();
            step = 2;
        } else if (step == 2 && clock.elapsed() > 600) {
            // 300 ms apart while paused, the elapsed label must show exactly the same text.
            EXPECT_EQ(d.elapsedLabel()->text(), elapsedWhenPaused);
            d.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
            step = 3;
        }
    });
    EXPECT_EQ(step, 3);
    // The step count proves every stage ran, and the bound shows the stop button ended the 10.5 s
    // performance early.
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace
