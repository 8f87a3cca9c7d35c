/*
 * Holds the new-score wizard's choice lists and paper handling, and turns the chosen settings into
 * a document. That document gets page geometry, a title block of parts and a few empty lines of
 * text. Millimetres become document units at four per millimetre, and page coordinates add a
 * 20-unit origin. Title-block parts are placed row by row from the top margin, and fitToText sizes
 * each one to its text.
 */
#include "view/editing/NewScoreWizard.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/PartStyle.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

#include <utility>

namespace melonta {

namespace {

constexpr int32_t kTextPart = 958;
constexpr int32_t kSymbolLine = 0x8F0E;
// Vertical distance between title-block rows, in document units.
constexpr int kRowStep = 50;
constexpr int kExtraLineEnds = 5;

// Sizes in millimetres, width by height, in the order of the first seven papers() labels; the
// eighth label has no entry here.
constexpr QSize kPapers[] = {{297, 420}, {210, 297}, {148, 210}, {250, 384}, {182, 257}, {185, 260}, {130, 185}};

// A part of the title block: the kind's new part with the text (and, for
// text parts, the slot's font), fitted to its text on `rect`.
ScorePart &addPart(PartList &parts, int32_t kind, const QString &text, const LogFont *font, const Box &rect,
                   uint32_t extraStyle = 0)
{
    // The part starts with ScorePart::create's values for the kind, and extraStyle bits are OR-ed
    // onto its style rather than replacing it.
    ScorePart part = ScorePart::create(kind);
    part.text = text;
    if (font)
        part.font = *font;
    part.style |= extraStyle;
    part.fitToText(rect);
    // Returns the reference held by the list, so callers can read the fitted rectangle.
    return parts.add(part);
}

} // namespace

const QStringList &WizardChoices::accidentals()
{
    static const QStringList list{QStringLiteral("b"), QStringLiteral("#"), QStringLiteral("无")};
    return list;
}

const QStringList &WizardChoices::keyNotes()
{
    static const QStringList list{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                  QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B")};
    return list;
}

const QStringList &WizardChoices::timeSignatures()
{
    static const QStringList list{QStringLiteral("2/2"), QStringLiteral("3/2"), QStringLiteral("2/4"),
                                  QStringLiteral("3/4"), QStringLiteral("4/4"), QStringLiteral("5/4"),
                                  QStringLiteral("6/4"), QStringLiteral("3/8"), QStringLiteral("6/8"),
                                  QStringLiteral("9/8"), QStringLiteral("12/8")};
    return list;
}

const QStringList &WizardChoices::papers()
{
    static const QStringList list{QStringLiteral("A3:(297*420)"),   QStringLiteral("A4:(210*297)"),
                                  QStringLiteral("A5:(148*210)"),   QStringLiteral("B4:(250*384)"),
                                  QStringLiteral("B5:(182*257)"),   QStringLiteral("16开:(185*260)"),
                                  QStringLiteral("32开:(130*185)"), QStringLiteral("自定义")};
    return list;
}

const std::array<char16_t, 4> &WizardChoices::noteValueGlyphs()
{
    static const std::array<char16_t, 4> glyphs{0x8E01, 0x8E02, 0x8E03, 0x8E04};
    return glyphs;
}

QSize WizardChoices::paperSize(int paper)
{
    // Negative indices, and indices from kCustomPaper on, give an empty size.
    if (paper < 0 || paper >= kCustomPaper)
        return {};
    return kPapers[paper];
}

void WizardChoices::choosePaper(int index)
{
    paper = index;
    const QSize size = paperSize(index);
    // An empty size keeps the current width and height, so custom dimensions survive choosing the
    // custom entry.
    if (size.isEmpty())
        return;
    widthMm = size.width();
    heightMm = size.height();
}

void WizardChoices::chooseOrientation(bool toLandscape)
{
    landscape = toLandscape;
    // Swaps only when the current shape disagrees with the chosen orientation. A4 at 210 × 297
    // chosen landscape becomes 297 × 210, and a square page never swaps.
    if (toLandscape ? widthMm < heightMm : heightMm < widthMm)
        std::swap(widthMm, heightMm);
}

QString NewScoreWizard::keyLineText(int accidental, int keyNote, int timeSignature)
{
    QString text;
    text.append(QChar(char16_t(0x8F0E)));
    text.append(QChar(char16_t(0x8F0F)));
    // The no-accidental choice adds no code. Otherwise the index is an offset from a fixed base,
    // as are the key note and the time signature, so each must lie within its choice list.
    if (accidental != WizardChoices::kNoAccidental)
        text.append(QChar(char16_t(0x8F11 + accidental)));
    text.append(QChar(char16_t(0x8D11 + keyNote)));
    text.append(QChar(char16_t(0x8F00)));
    text.append(QChar(char16_t(0x8CFF + timeSignature)));
    return text;
}

QString NewScoreWizard::tempoLineText(int noteValue, const QString &tempo)
{
    QString text;
    text.append(QChar(char16_t(0x8F0A + noteValue)));
    text.append(QChar(char16_t(0x8F0F)));
    for (QChar c : tempo) {
        const char16_t unit = c.unicode();
        // Each digit maps into a run of ten codes from one base, so "120" gives base + 1, base +
        // 2, base + 0. Other characters pass unchanged.
        text.append(unit >= u'0' && unit <= u'9' ? QChar(char16_t(0x8B00 + (unit - u'0'))) : c);
    }
    return text;
}

void NewScoreWizard::apply(CMelontaDoc &document, const WizardChoices &c,
                           const std::array<LogFont, WizardFont::Count> &fonts)
{
    // Example: A4 with 20 mm side margins gives a width of 840 units and side margins of 80.
    const int32_t width = 4 * c.widthMm;
    const int32_t height = 4 * c.heightMm;
    const Box margins{4 * c.leftMm, 4 * c.topMm, 4 * c.rightMm, 4 * c.bottomMm};
    document.setPageGeometry(width, height, margins);

    // These positions add the same 20-unit page origin that the drawing uses.
    const int32_t lx = margins.left + 20;
    const int32_t rx = width - margins.right + 20;
    const int32_t bx = height - margins.bottom + 20;
    // The text width in millimetres is a quarter of that width in units. With 210 - 20 - 20 = 170
    // it is 680 units, so x1 to x2 spans its middle half.
    const int32_t quarter = c.widthMm - c.leftMm - c.rightMm; // a quarter of the text width in units
    const int32_t x1 = lx + quarter;
    const int32_t x2 = lx + 3 * quarter;
    int32_t y = margins.top + 20;

    PartList &parts = document.parts();
    if (!c.title.isEmpty())
        addPart(parts, kTextPart, c.title, &fonts[WizardFont::Title], {x1, y, x2, 0}, PartStyle::Distributed);
    // The subtitle takes a row only when present; the key line always takes the next row.
    if (!c.subtitle.isEmpty()) {
        y += kRowStep;
        addPart(parts, kTextPart, c.subtitle, &fonts[WizardFont::Subtitle], {x1, y, x2, 0});
    }
    y += kRowStep;
    addPart(parts, kSymbolLine, keyLineText(c.accidental, c.keyNote, c.timeSignature), nullptr, {lx, y, 0, 0});
    // The tempo line sits one row below the key line, and y is not advanced for it.
    const Box tempo
        = addPart(parts, kSymbolLine, tempoLineText(c.noteValue, c.tempo), nullptr, {lx, y + kRowStep, 0, 0}).rect;
    if (!c.description.isEmpty()) {
        ScorePart &description = addPart(parts, kTextPart, c.description, &fonts[WizardFont::Description],
                                         {tempo.right + 10, y + kRowStep, 0, 0});
        // Centres the description vertically against the tempo line: with a 40-unit tempo and a
        // 24-unit description, it moves down by 8.
        const int32_t shift = (tempo.height() - description.rect.height()) / 2;
        description.rect.top += shift;
        description.rect.bottom += shift;
    }
    // Lyricist and composer start on the key line's row with rx as their right edge. The composer
    // goes below the lyricist, by the lyricist's height.
    if (!c.lyricist.isEmpty())
        y += addPart(parts, kTextPart, c.lyricist, &fonts[WizardFont::Lyricist], {0, y, rx, 0}).rect.height();
    if (!c.composer.isEmpty())
        addPart(parts, kTextPart, c.composer, &fonts[WizardFont::Composer], {0, y, rx, 0});
    // The page number part reaches down to the bottom margin line bx and carries PageTemplate.
    if (c.pageNumber)
        addPart(parts, kTextPart, c.pageNumberFormat, &fonts[WizardFont::PageNumber], {0, 0, rx, bx},
                PartStyle::PageTemplate);

    ScoreText &text = document.text();
    // Five line ends are appended to the text, which is then laid out once.
    for (int i = 0; i < kExtraLineEnds; ++i)
        text.appendLineEnd();
    text.relayout();
    // Leaves the new score with no part selected.
    parts.clearSelection();
}

} // namespace melonta
