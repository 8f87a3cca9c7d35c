#include "document/FontMapping.h"
#include "document/LogFont.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "exchange/JianpuGlyphs.h"
#include "exchange/MusicXmlImport.h"
#include "exchange/WizardGlyphs.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/PartSettings.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"
#include "view/editing/NewScoreWizard.h"

namespace melonta::exchange {
namespace {

// One cell to type: its code word, and for notes the lyrics hung on it.
struct PlannedCell {
    uint32_t code = 0;
    bool text = false; // a text cell (the time signature written out)
    const Note *lyricNote = nullptr; // the note whose syllables go under this cell
    int tempo = 0; // a tempo that starts with this cell
    TupletMark tuplet = TupletMark::None; // on the heads of triplet notes
};

struct PlannedMeasure {
    std::vector<PlannedCell> cells;
    int width = 0;
};

constexpr int kUnderlineTicks[5] = {96, 48, 24, 12, 6};

class Writer {
public:
    Writer(const Score &score, CMelontaDoc &doc, QStringList *warnings)
        : m_score(score)
        , m_doc(doc)
        , m_glyphs(JianpuGlyphs::fromServices())
        , m_warnings(warnings)
    {
    }

    void write()
    {
        writeTitleBlock();
        if (m_score.parts.empty())
            return;
        const Part &part = m_score.parts.front();
        m_channel = static_cast<uint8_t>(std::clamp(part.channel, 0, 15));
        m_program = static_cast<uint8_t>(std::clamp(part.program, 0, 127));
        m_volume = static_cast<uint16_t>(std::clamp(part.volume, 0, 127) * 257);
        m_transpose = static_cast<int8_t>(std::clamp(part.transpose, -127, 127));
        m_tempo = 120;
        std::vector<PlannedMeasure> measures;
        TimeSignature time = m_score.time.value_or(TimeSignature{});
        for (size_t i = 0; i < part.measures.size(); ++i) {
            const Measure &measure = part.measures[i];
            if (measure.time)
                time = *measure.time;
            const Measure *next = i + 1 < part.measures.size() ? &part.measures[i + 1] : nullptr;
            measures.push_back(plan(measure, next, i == 0, time));
        }
        typeRows(measures);
        m_doc.text().relayout();
        placeTripletArcs();
        m_doc.setPageCount(m_doc.text().pageCount());
        NoteAnchoring::attachToCells(m_doc.parts(), m_doc.text(), false);
    }

private:
    void warn(const QString &line)
    {
        if (m_warnings && !m_warnings->contains(line))
            *m_warnings << line;
    }

    static LogFont titleFont(int points, int weight)
    {
        LogFont font = PartSettings::builtInTextFont();
        font.height = -pointsToUnits(points);
        font.weight = weight;
        return font;
    }

    void writeTitleBlock()
    {
        WizardChoices choices;
        choices.title = m_score.title;
        choices.subtitle = m_score.subtitle;
        choices.lyricist = m_score.lyricist.isEmpty() ? QString() : QStringLiteral("作词:") + m_score.lyricist;
        choices.composer = m_score.composer.isEmpty() ? QString() : QStringLiteral("作曲:") + m_score.composer;
        choices.description.clear();
        const Key key = m_score.key.normalised();
        choices.keyNote = key.letter;
        choices.accidental = key.alter < 0 ? 0 : key.alter > 0 ? 1 : WizardChoices::kNoAccidental;
        const TimeSignature time = m_score.time.value_or(TimeSignature{4, 4});
        const int timeIndex = wizardTimeIndex(time);
        choices.timeSignature = timeIndex >= 0 ? timeIndex : wizardTimeIndex(TimeSignature{4, 4});
        int tempo = 0;
        if (!m_score.parts.empty())
            for (const Measure &m : m_score.parts.front().measures) {
                for (const Note &n : m.notes)
                    if (n.tempo > 0) {
                        tempo = n.tempo;
                        break;
                    }
                if (tempo > 0)
                    break;
            }
        if (m_score.tempoMark) {
            choices.noteValue = m_score.tempoMark->noteValue;
            choices.tempo = QString::number(m_score.tempoMark->perMinute);
        } else {
            choices.noteValue = 1;
            choices.tempo = QString::number(tempo > 0 ? tempo : 120);
        }
        std::array<LogFont, WizardFont::Count> fonts;
        fonts[WizardFont::Title] = titleFont(22, 700);
        fonts[WizardFont::Subtitle] = titleFont(14, 400);
        fonts[WizardFont::Composer] = titleFont(11, 400);
        fonts[WizardFont::Lyricist] = titleFont(11, 400);
        fonts[WizardFont::Description] = titleFont(11, 400);
        fonts[WizardFont::PageNumber] = titleFont(10, 400);
        NewScoreWizard::apply(m_doc, choices, fonts);
        if (timeIndex < 0) {
            // No glyph for this signature: the key line keeps the key, and the
            // signature follows it as text.
            for (int i = 0; i < m_doc.parts().count(); ++i) {
                ScorePart &p = m_doc.parts().at(i);
                if (p.kindCode() != WizardGlyph::LinePartKind || !p.text.contains(QChar(WizardGlyph::One)))
                    continue;
                p.text.chop(1);
                p.fitToText(Box{p.rect.left, p.rect.top, 0, 0});
                ScorePart fraction = ScorePart::create(PartKind::Text);
                fraction.text = QStringLiteral("%1/%2").arg(time.beats).arg(time.beatType);
                fraction.font = titleFont(14, 400);
                fraction.fitToText(Box{p.rect.right + 10, p.rect.top, 0, 0});
                m_doc.parts().add(fraction);
                break;
            }
            m_doc.parts().clearSelection();
        }
    }

    int widthOf(uint32_t code, bool text) const
    {
        const LogFont font = text ? TextServices::settings().currentTextFont() : LogFont::notationDefault();
        return TextServices::measurer().measure(font, QString(QChar(glyphOf(code)))).width();
    }

    void add(PlannedMeasure &m, uint32_t code, const Note *lyricNote = nullptr, int tempo = 0)
    {
        if (code == 0)
            return;
        m.cells.push_back(PlannedCell{code, false, lyricNote, tempo});
        m.width += widthOf(code, false);
    }

    // The dots for `ticks` less than a quarter: 48, 24, 12 and 6 in turn.
    void addDots(PlannedMeasure &m, int ticks)
    {
        for (int value : {48, 24, 12, 6})
            if (ticks >= value) {
                const uint32_t dot = m_glyphs.dot(value);
                if (dot == 0)
                    warn(QStringLiteral("the notation glyphs have no dot of %1 ticks; a length is shortened")
                             .arg(value));
                add(m, dot);
                ticks -= value;
            }
    }

    void planNote(PlannedMeasure &m, const Note &note, int beat, int &position, bool firstInMeasure)
    {
        if (!firstInMeasure && beat > 0 && position % beat == 0)
            add(m, m_glyphs.space(0));
        int ticks = note.ticks;
        // The head: a note (after its accidental signs) or, for a held note, a dash.
        int underlines = 0;
        while (underlines < 4 && kUnderlineTicks[underlines] > ticks)
            ++underlines;
        uint32_t head = 0;
        if (note.tieStop) {
            head = m_glyphs.dash(underlines);
        } else {
            const int signs = note.rest ? 0 : note.pitch.accidental;
            for (int i = 0; i < std::abs(signs); ++i)
                add(m, signs > 0 ? m_glyphs.sharp(underlines) : m_glyphs.flat(underlines));
            head = m_glyphs.note(note.rest ? 0 : note.pitch.degree, note.rest ? 0 : note.pitch.octave, underlines);
            if (head == 0) {
                warn(QStringLiteral("a note without a glyph in the notation font is written in the middle octave"));
                head = m_glyphs.note(note.rest ? 0 : note.pitch.degree, 0, underlines);
            }
        }
        const bool sings = !note.rest && !note.tieStop && !note.lyrics.empty();
        add(m, head, sings ? &note : nullptr, note.tempo);
        if (head != 0)
            m.cells.back().tuplet = note.tuplet;
        ticks -= kUnderlineTicks[underlines];
        if (underlines == 0) {
            // Whole quarters as dashes, each after a space; what is left as dots.
            while (ticks >= 96) {
                add(m, m_glyphs.space(0));
                add(m, note.rest ? m_glyphs.note(0, 0, 0) : m_glyphs.dash(0));
                ticks -= 96;
            }
        }
        addDots(m, ticks);
        position += note.ticks;
    }

    PlannedMeasure plan(const Measure &measure, const Measure *next, bool first, const TimeSignature &time)
    {
        PlannedMeasure m;
        if (first && measure.repeatForward)
            add(m, m_glyphs.bar(BarGlyph::RepeatStart));
        // A change of key or time inside the score, as the wizard's glyphs.
        if (measure.key) {
            const Key key = measure.key->normalised();
            add(m, WizardGlyph::One);
            add(m, WizardGlyph::Equals);
            if (key.alter != 0)
                add(m, key.alter < 0 ? WizardGlyph::Flat : WizardGlyph::Sharp);
            add(m, static_cast<uint32_t>(WizardGlyph::FirstKeyLetter + key.letter));
            add(m, m_glyphs.space(0));
        }
        if (measure.time && !first) {
            const int index = wizardTimeIndex(*measure.time);
            if (index >= 0) {
                add(m, static_cast<uint32_t>(WizardGlyph::FirstTimeSignature + index));
                add(m, m_glyphs.space(0));
            } else {
                warn(QStringLiteral("a change to %1/%2 time has no glyph and is left out")
                         .arg(measure.time->beats)
                         .arg(measure.time->beatType));
            }
        }
        const int beat = time.beatType == 8 && time.beats % 3 == 0 && time.beats > 3 ? 144
                         : time.beatType > 0                                         ? 4 * 96 / time.beatType
                                                                                     : 96;
        int position = 0;
        for (size_t i = 0; i < measure.notes.size(); ++i)
            planNote(m, measure.notes[i], std::max(beat, 6), position, i == 0);
        if (measure.notes.empty() && !next)
            return m;
        add(m, m_glyphs.space(0));
        if (measure.repeatBackward)
            add(m, m_glyphs.bar(BarGlyph::RepeatEnd));
        if (next && next->repeatForward) {
            add(m, m_glyphs.bar(BarGlyph::RepeatStart));
        } else if (!measure.repeatBackward) {
            BarGlyph bar = BarGlyph::Single;
            if (measure.endBar == BarStyle::Double)
                bar = BarGlyph::Double;
            else if (measure.endBar == BarStyle::Final || (!next && measure.endBar == BarStyle::Heavy))
                bar = BarGlyph::Final;
            else if (measure.endBar == BarStyle::Dashed)
                bar = BarGlyph::Dashed;
            add(m, m_glyphs.bar(bar));
        }
        add(m, m_glyphs.space(0));
        return m;
    }

    // A "3" arc over each triplet, its ends on the first and last note, as
    // a user places one from the palette.
    void placeTripletArcs()
    {
        const ScoreText &text = m_doc.text();
        for (const auto &[first, last] : m_triplets) {
            const Box a = text.cell(first).box;
            const Box b = text.cell(last).box;
            if (text.cell(first).row != text.cell(last).row)
                continue;
            ScorePart arc = ScorePart::create(PartKind::TupletArch);
            const int bottom = a.top + 1;
            arc.rect = Box{(a.left + a.right) / 2 - 2, bottom - 14, (b.left + b.right) / 2 + 3, bottom};
            arc.anchorMode = AnchorMode::BottomLeftAndRight;
            m_doc.parts().add(arc);
        }
        m_doc.parts().clearSelection();
    }

    void typeCell(uint32_t code, const LogFont &font)
    {
        ScoreText &text = m_doc.text();
        text.insertCode(code, &font, 0);
        ScoreCell &cell = text.cell(text.caret() - 1);
        cell.channel = m_channel;
        cell.program = m_program;
        cell.volume = m_volume;
        cell.tempo = static_cast<uint8_t>(m_tempo);
        cell.transpose = m_transpose;
    }

    void typeRows(const std::vector<PlannedMeasure> &measures)
    {
        const Box area = m_doc.text().textRectangle();
        const int width = std::max(100, area.right - area.left - 4);
        const LogFont notation = LogFont::notationDefault();
        const LogFont textFont = TextServices::settings().currentTextFont();
        size_t next = 0;
        while (next < measures.size()) {
            // The bar line nearest the text width without passing it.
            size_t end = next;
            int used = 0;
            while (end < measures.size() && (end == next || used + measures[end].width <= width)) {
                used += measures[end].width;
                ++end;
            }
            std::vector<const PlannedCell *> row;
            for (size_t i = next; i < end; ++i)
                for (const PlannedCell &cell : measures[i].cells)
                    row.push_back(&cell);
            while (!row.empty() && glyphOf(row.back()->code) == glyphOf(m_glyphs.space(0)))
                row.pop_back();
            std::vector<int> typedAt;
            for (const PlannedCell *cell : row) {
                if (cell->tempo > 0)
                    m_tempo = cell->tempo;
                typeCell(cell->code, notation);
                const int at = m_doc.text().caret() - 1;
                typedAt.push_back(at);
                if (cell->tuplet == TupletMark::Start)
                    m_tupletStart = at;
                else if (cell->tuplet == TupletMark::Stop && m_tupletStart >= 0) {
                    m_triplets.emplace_back(m_tupletStart, at);
                    m_tupletStart = -1;
                }
            }
            m_tupletStart = -1; // a bracket does not run over a row end
            typeCell(GlyphCode::LineEnd, notation);
            const bool lyrics = typeLyrics(row, typedAt, textFont);
            if (lyrics && end < measures.size())
                typeCell(GlyphCode::LineEnd, textFont);
            next = end;
        }
    }

    // Each verse of the row as a text row: a syllable under every sung note,
    // a space under everything else, each cell aligned with the one above.
    bool typeLyrics(const std::vector<const PlannedCell *> &row, const std::vector<int> &typedAt, const LogFont &font)
    {
        size_t verses = 0;
        for (const PlannedCell *cell : row)
            if (cell->lyricNote)
                verses = std::max(verses, cell->lyricNote->lyrics.size());
        ScoreText &text = m_doc.text();
        bool any = false;
        bool laidOut = false;
        for (size_t verse = 0; verse < verses; ++verse) {
            const auto syllableOf = [&](const PlannedCell *cell) -> QString {
                const Note *note = cell->lyricNote;
                if (!note || note->lyrics.size() <= verse || !note->lyrics[verse])
                    return {};
                QString syllable = note->lyrics[verse]->text;
                syllable.remove(QLatin1Char(' '));
                if (note->lyrics[verse]->continues)
                    syllable += QLatin1Char('-');
                return syllable;
            };
            bool words = false;
            for (const PlannedCell *cell : row)
                words = words || syllableOf(cell).size() > 1;
            if (words) {
                // Syllables of several letters keep their own width; spaces
                // before each bring it under its note as nearly as they can.
                if (!laidOut) {
                    text.relayout();
                    laidOut = true;
                }
                const TextMeasurer &measurer = TextServices::measurer();
                const int space = std::max(1, measurer.measure(font, QStringLiteral(" ")).width());
                int x = text.cell(typedAt.front()).box.left;
                bool first = true;
                for (size_t i = 0; i < row.size(); ++i) {
                    const QString syllable = syllableOf(row[i]);
                    if (syllable.isEmpty())
                        continue;
                    const int target = text.cell(typedAt[i]).box.left;
                    int spaces = target > x ? (target - x + space / 2) / space : 0;
                    if (!first)
                        spaces = std::max(spaces, 1);
                    for (int k = 0; k < spaces; ++k)
                        text.insertCode(u' ', &font, 0);
                    x += spaces * space;
                    for (QChar c : syllable)
                        text.insertCode(c.unicode(), &font, 0);
                    x += measurer.measure(font, syllable).width();
                    first = false;
                }
                text.insertCode(GlyphCode::LineEnd, &font, 0);
                any = true;
                continue;
            }
            QStringList cells;
            bool hasSyllable = false;
            int extra = 0; // cells a long syllable took from the spaces after it
            for (const PlannedCell *cell : row) {
                const Note *note = cell->lyricNote;
                const std::optional<Lyric> *lyric
                    = note && note->lyrics.size() > verse && note->lyrics[verse] ? &note->lyrics[verse] : nullptr;
                if (!lyric) {
                    if (extra > 0)
                        --extra;
                    else
                        cells << QStringLiteral(" ");
                    continue;
                }
                QString syllable = (*lyric)->text;
                syllable.remove(QLatin1Char(' '));
                if ((*lyric)->continues)
                    syllable += QLatin1Char('-');
                hasSyllable = true;
                if (syllable.size() == 1) {
                    cells << syllable;
                } else {
                    // A syllable of several letters is followed by a space so
                    // the next one stays a word of its own.
                    for (QChar c : syllable)
                        cells << QString(c);
                    cells << QStringLiteral(" ");
                    extra += static_cast<int>(syllable.size());
                }
            }
            if (!hasSyllable)
                continue;
            while (!cells.isEmpty() && cells.back() == QLatin1String(" "))
                cells.removeLast();
            for (const QString &c : cells) {
                text.insertCode(c[0].unicode(), &font, 0);
                ScoreCell &cell = text.cell(text.caret() - 1);
                cell.columnSpacingPreset = 1;
            }
            text.insertCode(GlyphCode::LineEnd, &font, 0);
            any = true;
        }
        return any;
    }

    const Score &m_score;
    CMelontaDoc &m_doc;
    JianpuGlyphs m_glyphs;
    QStringList *m_warnings;
    uint8_t m_channel = 0;
    uint8_t m_program = 0;
    uint16_t m_volume = 0x7F7F;
    int8_t m_transpose = 0;
    int m_tempo = 120;
    int m_tupletStart = -1;
    std::vector<std::pair<int, int>> m_triplets; // first and last head cell of each triplet
};

} // namespace

void writeJianpu(const Score &score, CMelontaDoc &document, QStringList *warnings)
{
    Writer(score, document, warnings).write();
}

} // namespace melonta::exchange
