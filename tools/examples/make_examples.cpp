// make_examples OUT_DIR: writes the example scores of examples/ by typing
// them the way a user does in the editor. Every note goes through the stored
// keyboard map and the input modes (quarter, eighth, normal text), the
// titles and slurs are parts placed over the laid-out notes, and each score
// is saved as a .mlo file. Run with MELONTA_DATA_DIR naming the generated
// notation data (fonts, melonta.db, unicode.ini).

#include "app/AppServices.h"
#include "app/ConfigDatabase.h"
#include "app/ProgramServices.h"
#include "document/FontMapping.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "input/KeyTranslation.h"
#include "input/KeyTranslationTable.h"
#include "output/InstalledFonts.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <stdexcept>

using namespace melonta;

namespace {

constexpr int kQuarter = 0;
constexpr int kEighth = 1;
constexpr int kNormalText = -1;

// One score being typed: the document, the input state and the keyboard map
// the editor's view would use.
class Typist {
public:
    Typist(CMelontaDoc &doc, const KeyTranslationTable &keys)
        : m_doc(doc)
        , m_keys(keys)
    {
    }

    // Switches the input mode as the F4 / F5 / F6 keys do.
    void mode(int durationIndex)
    {
        InputState &input = InputState::instance();
        if (durationIndex == kNormalText)
            input.selectNormalText();
        else
            input.selectDuration(durationIndex);
    }

    // Types `keys` one character at a time, each through the current mode.
    // Returns the index of the first cell typed.
    int type(const QString &keys)
    {
        ScoreText &text = m_doc.text();
        const int first = text.caret();
        InputState &input = InputState::instance();
        for (QChar key : keys) {
            const uint32_t unit = key.unicode();
            // Upper-case letters and the shifted symbols come with Shift held.
            const bool shift = key.isUpper() || QStringLiteral("?|_()~^>X").contains(key);
            uint32_t codeWord = translateTypedCharacter(input, m_keys, unit, shift);
            if (glyphOf(codeWord) == 0)
                throw std::runtime_error("key without a glyph: " + QString(key).toStdString());
            text.typeCode(codeWord, input.currentFormat(), input.currentColour());
        }
        return first;
    }

    void enter() { type(QStringLiteral("\r")); }
    // Ctrl+Enter: the line end that spreads its line over the full width.
    void distributedEnter() { type(QString(QChar(GlyphCode::DistributedLineEnd))); }

    // Types a lyrics row under the row just typed: `syllables` holds one
    // character per cell of that row, a space where no syllable goes. The
    // cells are set to align with the column above, as the paragraph
    // settings do, so each syllable sits under its note.
    void lyrics(const QString &syllables)
    {
        mode(kNormalText);
        ScoreText &text = m_doc.text();
        const int first = type(syllables);
        const int end = text.caret();
        for (int i = first; i < end; ++i)
            text.cell(i).columnSpacingPreset = 1;
        text.relayout();
    }

    // A slur (arch part) from the note at cell `from` to the note at `to`,
    // following both notes with its lower corners.
    void slur(int from, int to)
    {
        ScoreText &text = m_doc.text();
        const Box a = text.cell(from).box;
        const Box b = text.cell(to).box;
        ScorePart part = ScorePart::create(PartKind::Arch);
        // Just inside the notes' boxes, so the lower corners find them, and
        // above any octave dot drawn at the top of the box.
        const int bottom = a.top + 1;
        part.rect = Box{(a.left + a.right) / 2 - 2, bottom - 12, (b.left + b.right) / 2 + 3, bottom};
        part.anchorMode = AnchorMode::BottomLeftAndRight;
        m_doc.parts().add(part);
    }

    // A free-text part with its top at y, sized to its text, and with its
    // left edge, centre or right edge at x as `alignment` says.
    void textPart(int32_t kind, const QString &content, int points, int weight, int x, int y,
                  Qt::Alignment alignment = Qt::AlignLeft)
    {
        ScorePart part = ScorePart::create(kind);
        part.text = content;
        part.font.height = -pointsToUnits(points);
        part.font.weight = weight;
        part.fitToText(Box{x, y, 0, 0});
        const int width = part.rect.right - part.rect.left;
        const int shift = alignment == Qt::AlignHCenter ? width / 2 : alignment == Qt::AlignRight ? width : 0;
        part.rect.left -= shift;
        part.rect.right -= shift;
        m_doc.parts().add(part);
    }

    // Ties the parts to the notes under their anchor points and drops the
    // selection the last added part left, as the view does on loading.
    void finish()
    {
        m_doc.parts().clearSelection();
        NoteAnchoring::attachToCells(m_doc.parts(), m_doc.text(), false);
    }

private:
    CMelontaDoc &m_doc;
    const KeyTranslationTable &m_keys;
};

// A new score with room above the notes for the title lines.
void preparePage(CMelontaDoc &doc)
{
    doc.setPageGeometry(doc.pageWidth(), doc.pageHeight(), Box{40, 150, 40, 50});
    doc.text().relayout();
    InputState::instance().setTextFormat(InstalledFonts::makeDefaultFont(InstalledFonts::songTi(), 14));
}

// Title, composer and the key and time line above the notes.
void headings(Typist &t, const CMelontaDoc &doc, const QString &title, const QString &composer,
              const QString &signature)
{
    const Box r = doc.text().textRectangle();
    t.textPart(PartKind::Text, title, 26, 700, (r.left + r.right) / 2, r.top - 125, Qt::AlignHCenter);
    t.textPart(PartKind::PlainText, composer, 12, 400, r.right, r.top - 55, Qt::AlignRight);
    t.textPart(PartKind::Text, signature, 14, 400, r.left, r.top - 40);
}

// The lyrics row for the notes typed as `keys`: the next syllable under
// every note key, a blank under everything else (spaces, bar lines, dashes,
// dots). A "_" syllable leaves a note without one (the second note of a
// slurred pair).
QString underNotes(const QString &keys, const QString &syllables)
{
    static const QString noteKeys = QStringLiteral("01234567qwertyuasdfghjQWERTYUASDFGHJ");
    QString row;
    int next = 0;
    for (QChar key : keys) {
        if (noteKeys.contains(key) && next < syllables.size()) {
            const QChar syllable = syllables[next++];
            row += syllable == QLatin1Char('_') ? QLatin1Char(' ') : syllable;
        } else {
            row += QLatin1Char(' ');
        }
    }
    while (row.endsWith(QLatin1Char(' ')))
        row.chop(1);
    return row;
}

// Ends a lyrics row with a blank line before the next system; the last
// system ends at the line end every score closes with.
void endSystem(Typist &t, bool last)
{
    if (last)
        return;
    t.enter();
    t.enter();
}

// One line of notes typed in pieces, each in its own duration mode.
struct Piece {
    int mode;
    QString keys;
};

// Types a line of notes and returns the keys typed, in order.
QString typeLine(Typist &t, const std::vector<Piece> &pieces)
{
    QString keys;
    for (const Piece &piece : pieces) {
        t.mode(piece.mode);
        t.type(piece.keys);
        keys += piece.keys;
    }
    return keys;
}

// "小星星": quarter notes, dashes, bar lines, lyrics under every line.
void twinkle(CMelontaDoc &doc, const KeyTranslationTable &keys)
{
    preparePage(doc);
    Typist t(doc, keys);
    headings(t, doc, QStringLiteral("小星星"), QStringLiteral("法国民歌"), QStringLiteral("1=C  4/4"));
    const QString lines[3] = {QStringLiteral("1 1 5 5 / 6 6 5 - / 4 4 3 3 / 2 2 1 - /"),
                              QStringLiteral("5 5 4 4 / 3 3 2 - / 5 5 4 4 / 3 3 2 - /"),
                              QStringLiteral("1 1 5 5 / 6 6 5 - / 4 4 3 3 / 2 2 1 - |")};
    const QString words[3]
        = {QStringLiteral("一闪一闪亮晶晶满天都是小星星"), QStringLiteral("挂在天上放光明好像许多小眼睛"),
           QStringLiteral("一闪一闪亮晶晶满天都是小星星")};
    for (int line = 0; line < 3; ++line) {
        const QString typed = typeLine(t, {{kQuarter, lines[line]}});
        t.enter();
        t.lyrics(underNotes(typed, words[line]));
        endSystem(t, line == 2);
    }
    t.finish();
}

// "茉莉花": quarter and eighth notes mixed, high notes, slurs over the
// syllables sung on two notes.
void jasmine(CMelontaDoc &doc, const KeyTranslationTable &keys)
{
    preparePage(doc);
    Typist t(doc, keys);
    headings(t, doc, QStringLiteral("茉莉花"), QStringLiteral("江苏民歌"), QStringLiteral("1=F  2/4"));
    std::vector<std::pair<int, int>> slurs;
    const QString words[2] = {QStringLiteral("好一朵美丽的_茉莉_花"), QStringLiteral("好一朵美丽的_茉莉_花")};
    for (int phrase = 0; phrase < 2; ++phrase) {
        const int first = doc.text().caret();
        const QString typed
            = typeLine(t, {{kQuarter, QStringLiteral("3 ")},
                           {kEighth, QStringLiteral("35 / 6q q6 / ")},
                           {kQuarter, QStringLiteral("5 ")},
                           {kEighth, QStringLiteral("56 / ")},
                           {kQuarter, phrase == 0 ? QStringLiteral("5 - /") : QStringLiteral("5 - ?")}});
        // The slurs join "q6" and "56": the two cells after the second and
        // third bar line's gap.
        const int tie = first + typed.indexOf(QStringLiteral("q6"));
        const int pair = first + typed.indexOf(QStringLiteral("56"));
        slurs.emplace_back(tie, tie + 1);
        slurs.emplace_back(pair, pair + 1);
        t.enter();
        t.lyrics(underNotes(typed, words[phrase]));
        endSystem(t, phrase == 1);
    }
    for (const auto &[from, to] : slurs)
        t.slur(from, to);
    t.finish();
}

// "欢乐颂": a dotted quarter before an eighth, and distributed line ends
// spreading the notes over the width of the page.
void odeToJoy(CMelontaDoc &doc, const KeyTranslationTable &keys)
{
    preparePage(doc);
    Typist t(doc, keys);
    headings(t, doc, QStringLiteral("欢乐颂"), QStringLiteral("贝多芬 曲"), QStringLiteral("1=D  4/4"));
    const QString words[2]
        = {QStringLiteral("欢乐女神圣洁美丽灿烂光芒照大地"), QStringLiteral("你的力量能使人们消除一切分歧")};
    const QString lastBars[2] = {QStringLiteral("3."), QStringLiteral("2.")};
    const QString endings[2] = {QStringLiteral("2"), QStringLiteral("1")};
    for (int line = 0; line < 2; ++line) {
        const QString typed
            = typeLine(t, {{kQuarter, QStringLiteral("3 3 4 5 / 5 4 3 2 / 1 1 2 3 / ") + lastBars[line]},
                           {kEighth, endings[line]},
                           {kQuarter, line == 0 ? QStringLiteral(" 2 - /") : QStringLiteral(" 1 - |")}});
        t.distributedEnter();
        t.lyrics(underNotes(typed, words[line]));
        endSystem(t, line == 1);
    }
    t.finish();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    ProgramServices services(ProgramServices::Mode::Batch);
    if (!services.missingFontFiles().isEmpty()) {
        std::fprintf(stderr, "make_examples: notation font not found: %s\n",
                     qPrintable(services.missingFontFiles().first()));
        return 1;
    }
    const KeyTranslationTable &keys = services.keyTable();

    struct Example {
        const char *file;
        void (*build)(CMelontaDoc &, const KeyTranslationTable &);
    };
    const Example examples[] = {{"twinkle.mlo", twinkle}, {"jasmine.mlo", jasmine}, {"ode-to-joy.mlo", odeToJoy}};
    int status = 0;
    for (const Example &example : examples) {
        try {
            CMelontaDoc doc;
            example.build(doc, keys);
            doc.setPageCount(doc.text().pageCount());
            const QString path = out.filePath(QString::fromLatin1(example.file));
            const FileResult saved = doc.saveDocument(path);
            if (!saved) {
                std::fprintf(stderr, "make_examples: %s\n", qPrintable(saved.message));
                status = 1;
            } else {
                std::printf("%s: %d cells, %d parts\n", qPrintable(path), doc.text().cellCount(), doc.parts().count());
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "make_examples: %s: %s\n", example.file, e.what());
            status = 1;
        }
    }
    return status;
}
