// The part property sheet on a real document: OK writes the working copy
// back as one undo step (which is how a locked part is unlocked), Cancel
// keeps the part but not the follow-mode default, pictures are refused or
// taken at once, the pages open the controls a part's kind allows, and the
// note field types glyphs in its note modes.
#include "FakeTextServices.h"
#include "WidgetTestApplication.h"

#include "document/UserMessages.h"
#include "input/InputState.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/PartSettings.h"
#include "parts/PictureStore.h"
#include "parts/ui/CPropDcPage.h"
#include "parts/ui/CPropPosPage.h"
#include "parts/ui/CSbFontDialog.h"
#include "parts/ui/CShowProperySheet.h"
#include "parts/ui/NoteInputEdit.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/editing/ScoreEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace melonta;

namespace {

class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { messages << text; }
    QStringList messages;
};

class RememberingSettings final : public PartSettings {
public:
    RememberingSettings() { m_previous = PartSettings::install(this); }
    ~RememberingSettings() override { PartSettings::install(m_previous); }
    LogFont defaultPartNoteFont() const override { return builtInNoteFont(); }
    LogFont defaultPartTextFont() const override { return builtInTextFont(); }
    int32_t defaultAnchorMode(int32_t kind) const override
    {
        const auto it = modes.find(kind);
        return it == modes.end() ? 6 : it->second;
    }
    void setDefaultAnchorMode(int32_t kind, int32_t mode) override { modes[kind] = mode; }

    std::map<int32_t, int32_t> modes;

private:
    PartSettings *m_previous = nullptr;
};

class PropertySheetTest : public ::testing::Test {
protected:
    PropertySheetTest()
    {
        UserMessages::setSink(&sink);
        editor.start();
    }
    ~PropertySheetTest() override { UserMessages::setSink(nullptr); }

    ScorePart &addPart(int32_t kind, const Box &rect, bool locked = false)
    {
        ScorePart part = ScorePart::create(kind);
        part.rect = rect;
        part.setBit(PartStyle::Locked, locked);
        ScorePart &added = document.parts().add(part);
        editor.finishEdit(document.text().pageCount(), true);
        return added;
    }

    // Runs the sheet modally on the part; `work` drives it once it is open.
    bool runSheet(ScorePart &part, std::function<void(CShowProperySheet &)> work)
    {
        QTimer::singleShot(0, [work] {
            auto *sheet = qobject_cast<CShowProperySheet *>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            work(*sheet);
        });
        return CShowProperySheet::run(editor, part, nullptr);
    }

    QString pictureFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    FakeTextServices services;
    RememberingSettings settings;
    RecordingSink sink;
    InputState input;
    CMelontaDoc document;
    ScoreEditor editor{document, input};
    QTemporaryDir dir;
};

QByteArray redPng()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(PropertySheetTest, okOnALockedPartsSheetUnlocksItAsOneUndoStep)
{
    ScorePart &part = addPart(PartKind::Text, {120, 220, 220, 260}, true);
    const bool changed = runSheet(part, [](CShowProperySheet &sheet) {
        CPropPosPage *page = sheet.positionPage();
        EXPECT_TRUE(page->lockBox()->isChecked());
        page->lockBox()->click();
        page->xBox()->setValue(150);
        sheet.accept();
    });
    ASSERT_TRUE(changed);
    EXPECT_FALSE(part.has(PartStyle::Locked));
    EXPECT_EQ(part.rect, (Box{170, 220, 220, 260}));

    editor.undo(); // one step back: locked where it was
    ASSERT_EQ(document.parts().count(), 1);
    EXPECT_TRUE(document.parts().at(0).has(PartStyle::Locked));
    EXPECT_EQ(document.parts().at(0).rect, (Box{120, 220, 220, 260}));
    editor.undo(); // and the step before is the part's creation
    EXPECT_EQ(document.parts().count(), 0);
}

TEST_F(PropertySheetTest, aFollowModeChosenAndCancelledStaysTheKindsDefault)
{
    ScorePart &part = addPart(PartKind::Arch, {120, 220, 220, 260});
    ASSERT_EQ(part.anchorMode, 6);
    const ScorePart before = part;
    const bool changed = runSheet(part, [](CShowProperySheet &sheet) {
        QAbstractButton *lowerRight = sheet.positionPage()->anchorButtons()->button(5);
        EXPECT_EQ(lowerRight->text(), QStringLiteral("右下方"));
        EXPECT_TRUE(sheet.positionPage()->anchorButtons()->button(6)->isChecked());
        lowerRight->click();
        sheet.positionPage()->widthBox()->setValue(10);
        sheet.reject();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(part.anchorMode, 6);
    EXPECT_EQ(part.rect, before.rect);
    EXPECT_EQ(settings.modes.at(PartKind::Arch), 5);
    EXPECT_EQ(ScorePart::create(PartKind::Arch).anchorMode, 5);
}

TEST_F(PropertySheetTest, positionFieldsEditTheWorkingCopyEdgeByEdge)
{
    ScorePart &part = addPart(PartKind::Line, {120, 1300, 220, 1340}); // on page 2: Y beyond 2000 must fit too
    part.rect = {120, 2420, 220, 2460};
    CShowProperySheet sheet(part, document.pictures(), document.pageHeight());
    CPropPosPage *page = sheet.positionPage();
    EXPECT_EQ(page->xBox()->value(), 100);
    EXPECT_EQ(page->yBox()->value(), 2400);
    page->xBox()->setValue(150);
    EXPECT_EQ(sheet.workingCopy().rect, (Box{170, 2420, 220, 2460})); // the right edge stays
    EXPECT_EQ(page->widthBox()->value(), 100); // shown as it was until edited
    page->widthBox()->setValue(120);
    EXPECT_EQ(sheet.workingCopy().rect.right, 290);
    page->verticalBox()->click();
    page->pageTemplateBox()->click();
    EXPECT_TRUE(sheet.workingCopy().has(PartStyle::Vertical));
    EXPECT_TRUE(sheet.workingCopy().has(PartStyle::PageTemplate));
    EXPECT_TRUE(page->modified());
    EXPECT_EQ(part.rect, (Box{120, 2420, 220, 2460})); // the document's part waits for OK
}

TEST_F(PropertySheetTest, appearancePageOpensWhatTheKindAllows)
{
    ScorePart &line = addPart(PartKind::Arch, {120, 220, 220, 260});
    CShowProperySheet lineSheet(line, document.pictures(), document.pageHeight());
    CPropDcPage *page = lineSheet.appearancePage();
    EXPECT_FALSE(page->textField()->isEnabled());
    EXPECT_FALSE(page->fontButton()->isEnabled());
    EXPECT_TRUE(page->lineWidthBox()->isEnabled());
    page->lineWidthBox()->setValue(150); // out of range: not taken
    EXPECT_EQ(lineSheet.workingCopy().lineWidth, 100);
    page->setLineColour(0x0000FF);
    EXPECT_EQ(lineSheet.workingCopy().lineColour, 0x0000FFu);

    ScorePart &symbol = addPart(PartKind::GlyphsOverAcute, {120, 220, 220, 260});
    CShowProperySheet symbolSheet(symbol, document.pictures(), document.pageHeight());
    page = symbolSheet.appearancePage();
    EXPECT_TRUE(page->textField()->isEnabled());
    EXPECT_FALSE(page->lineWidthBox()->isEnabled());
    EXPECT_EQ(page->textField()->font().pointSize(), 25);
    for (QAbstractButton *button : page->noteButtons())
        EXPECT_FALSE(button->isHidden());
    page->noteButtons()[1]->click();
    EXPECT_EQ(page->textField()->mode(), 1);
    page->textField()->setText(QStringLiteral("xy"));
    EXPECT_EQ(symbolSheet.workingCopy().text, QStringLiteral("xy"));
}

TEST_F(PropertySheetTest, aPictureIsTakenAtOnceOrRefusedByName)
{
    ScorePart &picture = addPart(PartKind::Picture, {120, 220, 220, 260});
    const QString text = picture.text;
    const bool changed = runSheet(picture, [this, text](CShowProperySheet &sheet) {
        CPropDcPage *page = sheet.appearancePage();
        EXPECT_EQ(page->textLabel()->text(), QStringLiteral("图片位置:"));
        EXPECT_EQ(page->fontButton()->text(), QStringLiteral("..."));
        EXPECT_TRUE(page->fontButton()->isEnabled());
        EXPECT_FALSE(page->textField()->isEnabled());
        EXPECT_EQ(CPropDcPage::pictureFilters().at(CPropDcPage::kPreselectedPictureFilter).left(6),
                  QStringLiteral("所有图片文件"));

        EXPECT_FALSE(page->choosePictureFile(pictureFile(QStringLiteral("letter.png"), "Dear friend")));
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_TRUE(sink.messages.at(0).contains(QStringLiteral("letter.png")));
        EXPECT_TRUE(document.pictures().entries().empty());
        EXPECT_EQ(sheet.workingCopy().pictureKey(), 0);

        EXPECT_TRUE(page->choosePictureFile(pictureFile(QStringLiteral("red.png"), redPng())));
        EXPECT_EQ(document.pictures().entries().size(), 1u); // in the store at once
        EXPECT_EQ(sheet.workingCopy().pictureKey(), document.pictures().maxKey());
        EXPECT_EQ(sheet.workingCopy().text, text);
        // The preview shows the picture at one pixel per unit, 5 pixels in.
        const QImage shown = page->preview()->grab().toImage();
        EXPECT_EQ(shown.pixel(50, 25), qRgb(255, 0, 0));
        EXPECT_NE(shown.pixel(2, 2), qRgb(255, 0, 0));
        sheet.reject();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(picture.pictureKey(), 0); // Cancel: the part keeps its key ...
    EXPECT_EQ(document.pictures().entries().size(), 1u); // ... and the store its picture
}

TEST_F(PropertySheetTest, noteFieldTypesTheGlyphsOfItsMode)
{
    services.maps.set(0, 'a', (1u << 16) | 0x9161);
    services.maps.set(1, 'a', (1u << 16) | 0x9261);
    NoteInputEdit field;
    QTest::keyClicks(&field, QStringLiteral("a"));
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    field.clear();
    for (int mode : {0, 1}) {
        field.runCommand(32792 + mode);
        EXPECT_EQ(field.mode(), mode);
        QTest::keyClicks(&field, QStringLiteral("ab")); // 'b' has no entry: nothing typed
    }
    EXPECT_EQ(field.text(), QString(QChar(0x9161)) + QChar(0x9261));

    // The right-click menu of the note modes.
    field.selectAll();
    std::unique_ptr<QMenu> menu(field.createNoteMenu(nullptr));
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{"撤消(&U)\tCtrl+Z", "复制(&C)\tCtrl+C", "剪切(&T)\tCtrl+X", "粘贴(&P)\tCtrl+V",
                                  "四分音符输入", "八分音符输入", "十六分音符输入", "三十二分音符输入", "编码输入"}));
    const auto action = [&menu](int i) { return menu->actions().at(i); };
    EXPECT_TRUE(action(1)->isEnabled()); // copy with a selection
    EXPECT_FALSE(action(5)->isChecked()); // quarter (after the separator)
    EXPECT_TRUE(action(6)->isChecked()); // eighth, the current mode
    field.deselect();
    menu.reset(field.createNoteMenu(nullptr));
    EXPECT_FALSE(action(1)->isEnabled());
    EXPECT_FALSE(action(2)->isEnabled());
}

TEST(NoteFontDialog, opensOnTheFaceNamedByTheEighthCharacter)
{
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("Melonta"), 0},  {QStringLiteral("宋体"), 0},      {QStringLiteral("Melonta1"), 1},
        {QStringLiteral("Melonta2"), 2}, {QStringLiteral("MelontaX"), -1},
    };
    for (const auto &[face, entry] : cases) {
        SCOPED_TRACE(face.toStdString());
        LogFont font = LogFont::notationDefault();
        font.setFaceName(face);
        CSbFontDialog dialog(font);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("音符字体设置"));
        EXPECT_EQ(dialog.faceList()->currentIndex(), entry);
        // Nothing chosen keeps the face; otherwise the entry names it.
        EXPECT_EQ(dialog.font().faceName(), entry < 0 ? face : CSbFontDialog::faceOfEntry(entry));
        EXPECT_EQ(dialog.font().weight, font.weight); // untouched controls keep the record
    }
    CSbFontDialog dialog(LogFont::notationDefault());
    dialog.faceList()->setCurrentIndex(2);
    dialog.styleList()->setCurrentIndex(2);
    EXPECT_EQ(dialog.font().faceName(), QStringLiteral("Melonta2"));
    EXPECT_EQ(dialog.font().weight, 700);
}
