// The page format and title block the new-score wizard gives a document.
#include "FakeTextServices.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "view/editing/NewScoreWizard.h"

#include <gtest/gtest.h>

using namespace melonta;

namespace {

std::vector<char16_t> units(const QString &text)
{
    std::vector<char16_t> out;
    for (QChar c : text)
        out.push_back(c.unicode());
    return out;
}

class NewScoreWizardTest : public ::testing::Test {
protected:
    NewScoreWizardTest()
    {
        for (int i = 0; i < WizardFont::Count; ++i) {
            fonts[i].setFaceName(QStringLiteral("Serif"));
            // Heights run -20, -24, -28 and so on, so each slot has its own height. Slot 4 is -36.
            fonts[i].height = -(20 + 4 * i); // each slot its own height, to see which is used
        }
    }
    FakeTextServices services;
    std::array<LogFont, WizardFont::Count> fonts;
    CMelontaDoc document;
};

TEST_F(NewScoreWizardTest, theDefaultsGiveAnA4PageWithEightPartsAndSixEmptyRows)
{
    NewScoreWizard::apply(document, WizardChoices{}, fonts);
    // A4 is 210 × 297 mm; at 4 units per mm that gives 840 × 1188.
    EXPECT_EQ(document.pageWidth(), 840);
    EXPECT_EQ(document.pageHeight(), 1188);
    EXPECT_EQ(document.margins(), (Box{80, 80, 80, 80}));
    EXPECT_EQ(document.text().textRectangle(), (Box{100, 100, 780, 1128}));
    EXPECT_EQ(document.text().margins(), (Box{80, 80, 80, 80}));
    // Applying the wizard leaves the new document unmodified.
    EXPECT_FALSE(document.isModified());

    const ScoreText &text = document.text();
    ASSERT_EQ(text.cellCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(text.cell(i).isLineEnd());

    const PartList &parts = document.parts();
    ASSERT_EQ(parts.count(), 8);
    EXPECT_EQ(parts.selectedCount(), 0);
    EXPECT_EQ(parts.current(), nullptr);

    // Text width 680: the title spans its middle half, from 270 to 610.
    const ScorePart &title = parts.at(0);
    EXPECT_EQ(title.text, QStringLiteral("歌曲主标题"));
    EXPECT_EQ(title.kind, 958);
    EXPECT_TRUE(title.has(PartStyle::Distributed));
    EXPECT_EQ(title.font, fonts[WizardFont::Title]);
    // 100 + 680 / 4 = 270, and half of 680 is 340, so the title runs to 610. Its height of 20 is
    // the title font's.
    EXPECT_EQ(title.rect, (Box{270, 100, 610, 100 + 20}));
    const ScorePart &subtitle = parts.at(1);
    EXPECT_EQ(subtitle.rect.top, 150);
    EXPECT_EQ(subtitle.font, fonts[WizardFont::Subtitle]);

    const ScorePart &keyLine = parts.at(2);
    EXPECT_EQ(keyLine.kind, 0x8F0E);
    EXPECT_EQ(keyLine.rect.left, 100);
    EXPECT_EQ(keyLine.rect.top, 200);
    const ScorePart &tempo = parts.at(3);
    EXPECT_EQ(tempo.rect.left, 100);
    EXPECT_EQ(tempo.rect.top, 250);

    const ScorePart &description = parts.at(4);
    EXPECT_EQ(description.text, QStringLiteral("热烈地"));
    // The description sits 10 units right of the tempo line and is centred on it vertically.
    EXPECT_EQ(description.rect.left, tempo.rect.right + 10);
    EXPECT_EQ(description.rect.top, 250 + (tempo.rect.height() - 36) / 2); // font slot 4 is 36 high

    const ScorePart &lyricist = parts.at(5);
    EXPECT_EQ(lyricist.rect.right, 780);
    EXPECT_EQ(lyricist.rect.top, 200);
    EXPECT_EQ(lyricist.font, fonts[WizardFont::Lyricist]);
    const ScorePart &composer = parts.at(6);
    EXPECT_EQ(composer.rect.right, 780);
    // The composer sits directly under the lyricist, both right-aligned to the text edge at 780.
    EXPECT_EQ(composer.rect.top, 200 + lyricist.rect.height());
    EXPECT_EQ(composer.font, fonts[WizardFont::Composer]);

    const ScorePart &pageNumber = parts.at(7);
    EXPECT_EQ(pageNumber.text, QStringLiteral("第 p% 页"));
    EXPECT_TRUE(pageNumber.has(PartStyle::PageTemplate));
    EXPECT_EQ(pageNumber.rect.right, 780);
    // The page number is pinned to the bottom-right corner of the text rectangle.
    EXPECT_EQ(pageNumber.rect.bottom, 1128);
}

TEST_F(NewScoreWizardTest, keyAndTempoLinesAreNotationGlyphs)
{
    EXPECT_EQ(units(NewScoreWizard::keyLineText(1, 1, 3)),
              (std::vector<char16_t>{0x8F0E, 0x8F0F, 0x8F12, 0x8D12, 0x8F00, 0x8D02}));
    EXPECT_EQ(units(NewScoreWizard::keyLineText(2, 4, 10)),
              (std::vector<char16_t>{0x8F0E, 0x8F0F, 0x8D15, 0x8F00, 0x8D09}));
    EXPECT_EQ(units(NewScoreWizard::tempoLineText(1, QStringLiteral("96"))),
              (std::vector<char16_t>{0x8F0B, 0x8F0F, 0x8B09, 0x8B06}));
    // The hyphen stays a plain character; the other characters of the tempo become notation codes.
    EXPECT_EQ(units(NewScoreWizard::tempoLineText(0, QStringLiteral("1-2"))),
              (std::vector<char16_t>{0x8F0A, 0x8F0F, 0x8B01, u'-', 0x8B02}));
}

TEST_F(NewScoreWizardTest, emptyFieldsGiveNoPartAndAnEmptySubtitleKeepsTheKeyLineCloser)
{
    WizardChoices choices;
    choices.subtitle.clear();
    choices.description.clear();
    choices.lyricist.clear();
    choices.composer.clear();
    choices.pageNumber = false;
    NewScoreWizard::apply(document, choices, fonts);
    // Only the title, the key line and the tempo line remain.
    ASSERT_EQ(document.parts().count(), 3);
    // With no subtitle, the key line moves up to 150, where the subtitle would be, and the tempo
    // line follows at 200.
    EXPECT_EQ(document.parts().at(1).rect.top, 150); // key line 50 below the title
    EXPECT_EQ(document.parts().at(2).rect.top, 200);
}

TEST_F(NewScoreWizardTest, paperListAndOrientationRules)
{
    WizardChoices c;
    c.chooseOrientation(true);
    // Choosing landscape swaps the default A4 to 297 × 210.
    EXPECT_EQ(QSize(c.widthMm, c.heightMm), QSize(297, 210));
    c.choosePaper(0); // A3 while landscape: still portrait order
    EXPECT_EQ(QSize(c.widthMm, c.heightMm), QSize(297, 420));
    c.chooseOrientation(true);
    EXPECT_EQ(QSize(c.widthMm, c.heightMm), QSize(420, 297));
    c.chooseOrientation(false);
    EXPECT_EQ(QSize(c.widthMm, c.heightMm), QSize(297, 420));
    c.widthMm = 500;
    // Choosing custom paper keeps the width already entered, and custom paper has no listed size.
    c.choosePaper(WizardChoices::kCustomPaper);
    EXPECT_EQ(c.widthMm, 500);
    EXPECT_TRUE(WizardChoices::paperSize(WizardChoices::kCustomPaper).isEmpty());
}

} // namespace
