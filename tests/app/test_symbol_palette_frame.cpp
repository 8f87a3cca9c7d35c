// The symbol palette in the main window: pages filled from the shipped glyph
// tables, a click arming the symbol or placing it over selected cells, a
// double click typing the glyph, and the armed symbol dragged out in the view.
#include "MainWindowFixture.h"

#include "input/KeyTranslationTable.h"
#include "input/ui/CodeInputDialog.h"
#include "input/ui/KeyboardDialog.h"
#include "input/ui/SymbolPalette.h"
#include "parts/PartList.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace melonta {
namespace {

class SymbolPaletteFrameTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        inputState().setPendingKind(0);
        MainWindowTest::TearDown();
    }
    SymbolPalettePage *page(int i) const
    {
        return qobject_cast<SymbolPalettePage *>(frame->symbolPaletteTabs()->widget(i));
    }
    SymbolButton *firstButton() const { return page(0)->buttons().value(0); }
    PartList &parts() const { return child()->document()->parts(); }
    void sendMouse(QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
    {
        QWidget *target = view()->viewport();
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(SymbolPaletteFrameTest, pagesAreFilledAndNamedForScreenReaders)
{
    QTabWidget *tabs = frame->symbolPaletteTabs();
    ASSERT_EQ(tabs->count(), 10);
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(page(i), nullptr);
        EXPECT_FALSE(page(i)->buttons().isEmpty()) << "page " << i;
    }
    ASSERT_NE(firstButton(), nullptr);
    EXPECT_EQ(firstButton()->code(), 0x03BB);
    EXPECT_EQ(firstButton()->accessibleName(), QStringLiteral("part icon: slur arch"));
}

TEST_F(SymbolPaletteFrameTest, aClickArmsAndShiftKeepsArmed)
{
    frame->newScore();
    QTest::mouseClick(firstButton(), Qt::LeftButton);
    EXPECT_EQ(inputState().pendingKind(), 0x03BB);
    EXPECT_FALSE(inputState().keepArmed());
    QTest::mouseClick(page(0)->buttons()[1], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(inputState().pendingKind(), page(0)->buttons()[1]->code());
    EXPECT_TRUE(inputState().keepArmed());
    EXPECT_EQ(parts().count(), 0);
}

TEST_F(SymbolPaletteFrameTest, withCellsSelectedTheClickPlacesThePartOverThem)
{
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("1234"));
    text().selectAll();
    const int before = parts().count();
    QTest::mouseClick(firstButton(), Qt::LeftButton);
    ASSERT_EQ(parts().count(), before + 1);
    EXPECT_EQ(parts().at(before).kindCode(), 0x03BB);
    EXPECT_EQ(inputState().pendingKind(), 0);
    run(cmd::EditUndo);
    EXPECT_EQ(child()->document()->parts().count(), before);
}

TEST_F(SymbolPaletteFrameTest, aDoubleClickTypesTheGlyphUntranslated)
{
    frame->newScore();
    run(cmd::ModeText);
    QTest::mouseDClick(firstButton(), Qt::LeftButton);
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{0x03BB}));
    EXPECT_EQ(inputState().pendingKind(), 0);
    EXPECT_TRUE(inputState().noteInput());
}

TEST_F(SymbolPaletteFrameTest, anArmedSymbolIsDraggedOutInTheView)
{
    frame->newScore();
    QTest::mouseClick(firstButton(), Qt::LeftButton);
    const int before = parts().count();
    sendMouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    sendMouse(QEvent::MouseMove, QPoint(160, 130), Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, QPoint(160, 130), Qt::NoButton);
    ASSERT_EQ(parts().count(), before + 1);
    const ScorePart &made = parts().at(before);
    EXPECT_EQ(made.kindCode(), 0x03BB);
    EXPECT_TRUE(made.isSelected());
    EXPECT_GT(made.rect.width(), 0);
    EXPECT_EQ(inputState().pendingKind(), 0); // not kept armed

    // Dragging the new part's body moves it; Delete removes it.
    const QPoint centre = view()->toDevice(made.rect.toQRectF().center());
    const Box start = made.rect;
    sendMouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre + QPoint(20, 0), Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centre + QPoint(20, 0), Qt::NoButton);
    EXPECT_GT(parts().at(before).rect.left, start.left);
    EXPECT_EQ(parts().at(before).rect.width(), start.width());
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(parts().count(), before);
}

TEST_F(SymbolPaletteFrameTest, alignmentCommandsNeedTwoSelectedParts)
{
    frame->newScore();
    ScorePart q = ScorePart::create(0x03BB);
    q.rect = Box{300, 100, 360, 140};
    ScorePart p = ScorePart::create(0x03BB);
    p.rect = Box{100, 200, 200, 250};
    parts().add(q);
    EXPECT_FALSE(enabled(cmd::PartAlignLeft));
    parts().add(p);
    parts().clearSelection();
    parts().select(parts().at(0)); // Q, the reference
    parts().select(parts().at(1));
    ASSERT_EQ(parts().selectedCount(), 2);
    EXPECT_TRUE(enabled(cmd::PartAlignLeft));
    run(cmd::PartAlignLeft);
    EXPECT_EQ(parts().at(1).rect, (Box{300, 200, 400, 250}));
    run(cmd::EditUndo);
    EXPECT_EQ(child()->document()->parts().count(), 0);
}

TEST_F(SymbolPaletteFrameTest, savedKeyboardMapRebuildsTheTranslationTable)
{
    frame->newScore();
    const auto glyphOfA = [this](int mode) { return frame->keyTranslationTable().entry(mode, 'a') & 0xFFFF; };
    const uint32_t quarter = glyphOfA(0);
    const uint32_t eighth = glyphOfA(1);
    const auto define = [this](uint16_t glyph, bool save) {
        QTimer::singleShot(0, frame.get(), [this, glyph, save] {
            auto *dialog = frame->findChild<KeyboardDialog *>();
            ASSERT_NE(dialog, nullptr);
            dialog->setMode(1);
            dialog->selectRow('a' - 32);
            dialog->assignGlyph(glyph);
            save ? dialog->accept() : dialog->reject();
        });
        run(cmd::KeyboardDefinition);
    };
    define(0x9A05, false); // 取消 changes nothing
    EXPECT_EQ(glyphOfA(1), eighth);
    define(0x9A05, true);
    EXPECT_EQ(glyphOfA(1), 0x9A05u);
    EXPECT_EQ(glyphOfA(0), quarter);
    define(static_cast<uint16_t>(eighth), true); // back as shipped
    EXPECT_EQ(glyphOfA(1), eighth);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SymbolPaletteFrameTest, codeInputTypesIntoTheViewUntranslated)
{
    frame->newScore();
    run(cmd::ModeText);
    EXPECT_TRUE(enabled(cmd::CodeInput));
    QTimer::singleShot(0, frame.get(), [this] {
        auto *dialog = frame->findChild<CodeInputDialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->codeBox()->setText(QStringLiteral("9a01"));
        dialog->enterButton()->click();
        dialog->enterButton()->click();
        dialog->reject();
    });
    run(cmd::CodeInput);
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{0x9A01, 0x9A01}));
    EXPECT_TRUE(inputState().noteInput()); // switched to quarter notes first
}

} // namespace
} // namespace melonta
