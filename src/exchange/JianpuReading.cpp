#include "exchange/JianpuReading.h"

#include "document/NoteDescriptor.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "exchange/JianpuGlyphs.h"
#include "exchange/WizardGlyphs.h"
#include "midi/MidiSchedule.h"
#include "midi/ScoreToMidi.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/PartStyle.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

#include <QSet>
#include <algorithm>

#include <map>

namespace melonta::exchange {
namespace {

bool isHan(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0x3000 && u <= 0x303F);
}

bool isTextPartKind(int32_t kind)
{
    return kind == PartKind::Text || kind == PartKind::PlainText || kind == PartKind::VerticalText
           || kind == PartKind::BoxedText || kind == PartKind::CircledText;
}

// Where a note of the score sits, to hang lyrics on it later.
struct NoteRef {
    int part;
    size_t measure;
    size_t note;
    int column; // position of the note's cell in its row
};

// The reading state of one channel.
struct Voice {
    Part part;
    std::optional<std::pair<size_t, size_t>> last; // the note that dashes and dots lengthen
    int pendingAccidental = 0;
    int tempo = 0;
    std::optional<TimeSignature> pendingTime;
    std::optional<Key> pendingKey;

    Measure &current() { return part.measures.back(); }
    void closeMeasure(BarStyle style)
    {
        current().endBar = style;
        part.measures.emplace_back();
        applyPending();
    }
    void applyPending()
    {
        if (pendingTime && current().notes.empty()) {
            current().time = pendingTime;
            pendingTime.reset();
        }
        if (pendingKey && current().notes.empty()) {
            current().key = pendingKey;
            pendingKey.reset();
        }
    }
};

class Reader {
public:
    Reader(CMelontaDoc &doc, const JianpuGlyphs &glyphs)
        : m_doc(doc)
        , m_glyphs(glyphs)
        , m_lookup(TextServices::glyphs())
    {
    }

    Score read()
    {
        NoteAnchoring::attachToCells(m_doc.parts(), m_doc.text(), false);
        readTitleBlock();
        readCells();
        readTriplets();
        finishParts();
        return std::move(m_score);
    }

private:
    Voice &voice(int channel)
    {
        auto it = m_voices.find(channel);
        if (it == m_voices.end()) {
            Voice v;
            v.part.channel = channel;
            v.part.measures.emplace_back();
            it = m_voices.emplace(channel, std::move(v)).first;
        }
        return it->second;
    }

    void warnOnce(const QString &line)
    {
        if (!m_score.warnings.contains(line))
            m_score.warnings << line;
    }

    void readTitleBlock()
    {
        const ScoreText &text = m_doc.text();
        const Box area = text.textRectangle();
        // The parts above the first row of notes on the first page.
        int firstNoteTop = INT_MAX;
        for (int i = 0; i < text.cellCount(); ++i) {
            const ScoreCell &cell = text.cell(i);
            if (cell.isNotation() && !m_lookup.noteDescriptor(cell.glyph()).isEmpty()) {
                firstNoteTop = cell.box.top;
                break;
            }
        }
        std::vector<const ScorePart *> texts;
        std::vector<const ScorePart *> lines;
        for (int i = 0; i < m_doc.parts().count(); ++i) {
            const ScorePart &part = m_doc.parts().at(i);
            if (part.rect.top > firstNoteTop || part.has(PartStyle::PageTemplate))
                continue;
            if (part.kindCode() == WizardGlyph::LinePartKind)
                lines.push_back(&part);
            else if (isTextPartKind(part.kindCode()) && !part.text.trimmed().isEmpty())
                texts.push_back(&part);
        }
        const auto byTop = [](const ScorePart *a, const ScorePart *b) { return a->rect.top < b->rect.top; };
        std::stable_sort(lines.begin(), lines.end(), byTop);
        std::stable_sort(texts.begin(), texts.end(), byTop);
        std::vector<const ScorePart *> plain;
        for (const ScorePart *part : texts) {
            const LineReading reading = readSignatureLine(part->text);
            if (reading.key || (reading.time && part->text.size() < 12))
                lines.push_back(part);
            else
                plain.push_back(part);
        }
        for (const ScorePart *part : lines) {
            const LineReading reading = readSignatureLine(part->text);
            if (reading.key && !m_keySeen) {
                m_score.key = *reading.key;
                m_keySeen = true;
            }
            if (reading.time && !m_score.time)
                m_score.time = reading.time;
            if (reading.tempo && !m_score.tempoMark)
                m_score.tempoMark = reading.tempo;
        }
        // Title: the distributed part the wizard writes, else the largest type.
        const ScorePart *title = nullptr;
        for (const ScorePart *part : plain)
            if (part->has(PartStyle::Distributed)) {
                title = part;
                break;
            }
        if (!title)
            for (const ScorePart *part : plain)
                if (!title || std::abs(part->font.height) > std::abs(title->font.height))
                    title = part;
        if (title)
            m_score.title = title->text.trimmed();
        const int centre = (area.left + area.right) / 2;
        for (const ScorePart *part : plain) {
            if (part == title)
                continue;
            const QString t = part->text.trimmed();
            static const QStringList lyricistPrefixes = {QStringLiteral("作词"), QStringLiteral("词")};
            static const QStringList composerPrefixes = {QStringLiteral("作曲"), QStringLiteral("曲")};
            const auto stripped = [&](const QStringList &prefixes) -> std::optional<QString> {
                for (const QString &p : prefixes)
                    if (t.startsWith(p) && t.size() > p.size() && (t[p.size()] == u':' || t[p.size()] == QChar(0xFF1A)))
                        return t.mid(p.size() + 1).trimmed();
                return std::nullopt;
            };
            if (auto s = stripped(lyricistPrefixes)) {
                if (m_score.lyricist.isEmpty())
                    m_score.lyricist = *s;
            } else if (auto c = stripped(composerPrefixes)) {
                if (m_score.composer.isEmpty())
                    m_score.composer = *c;
            } else if (part->rect.right >= area.right - 10 && part->rect.left > centre) {
                if (m_score.composer.isEmpty())
                    m_score.composer = t;
            } else if (std::abs((part->rect.left + part->rect.right) / 2 - centre) < 30 && m_score.subtitle.isEmpty()
                       && title && part->rect.top > title->rect.top) {
                m_score.subtitle = t;
            }
        }
    }

    void readCells()
    {
        const ScoreText &text = m_doc.text();
        std::vector<NoteRef> rowNotes; // notes of the last row of notes
        QStringList lyricRows; // the text rows under it so far
        QString rowText;
        bool rowHasNotes = false;
        const auto flush = [&] {
            attachLyrics(rowNotes, lyricRows);
            lyricRows.clear();
        };
        const auto endParagraph = [&] {
            if (rowHasNotes) {
                flush();
                rowNotes = std::move(m_rowNotesDone);
            } else if (!rowText.trimmed().isEmpty()) {
                lyricRows << rowText;
            } else {
                // An empty row ends the lyrics of the notes above.
                flush();
                rowNotes.clear();
            }
            m_rowNotesDone.clear();
            rowText.clear();
            rowHasNotes = false;
            m_column = 0;
        };
        for (int i = 0; i < text.cellCount(); ++i) {
            const ScoreCell &cell = text.cell(i);
            if (cell.isLineEnd()) {
                endParagraph();
                continue;
            }
            m_column = static_cast<int>(rowText.size());
            if (!cell.isNotation()) {
                rowText += QChar(cell.glyph());
                continue;
            }
            rowText += QLatin1Char(' ');
            for (const ScorePart *part : cell.attachedParts) {
                if (part->kindCode() == ScoreToMidi::kChordPartKind)
                    warnOnce(QStringLiteral("chord notes of stacked-note parts are not exported; the main note is"));
                else if (part->kindCode() == ScoreToMidi::kGracePartKind)
                    warnOnce(QStringLiteral("grace notes of grace-note parts are not exported"));
            }
            if (readCell(i, cell))
                rowHasNotes = true;
        }
        endParagraph();
        flush();
    }

    // One notation cell; true when it is a note or rest.
    bool readCell(int index, const ScoreCell &cell)
    {
        const ScoreText &text = m_doc.text();
        const uint16_t glyph = cell.glyph();
        Voice &v = voice(cell.channel);
        // A key or time line typed into the notes.
        if (glyph == WizardGlyph::One && index + 1 < text.cellCount()
            && text.cell(index + 1).glyph() == WizardGlyph::Equals) {
            QString line;
            for (int j = index; j < std::min(text.cellCount(), index + 4); ++j)
                line += QChar(text.cell(j).glyph());
            if (const auto key = readSignatureLine(line).key) {
                if (!m_keySeen) {
                    m_score.key = *key;
                    m_keySeen = true;
                } else {
                    v.pendingKey = key;
                    v.applyPending();
                }
            }
            return false;
        }
        const int timeIndex = glyph - WizardGlyph::FirstTimeSignature;
        if (timeIndex >= 0 && timeIndex < static_cast<int>(wizardTimeSignatures().size())) {
            v.pendingTime = wizardTimeSignatures()[static_cast<size_t>(timeIndex)];
            v.applyPending();
            return false;
        }
        NoteEvent event;
        const bool described = event.parse(m_lookup.noteDescriptor(glyph));
        const char16_t symbol = described ? event.note.symbol : 0;
        if (symbol == u'<' || (!described && m_glyphs.barOf(glyph) == BarGlyph::RepeatStart)) {
            if (!v.current().notes.empty())
                v.closeMeasure(BarStyle::Regular);
            v.current().repeatForward = true;
            return false;
        }
        if (symbol == u'>' || (!described && m_glyphs.barOf(glyph) == BarGlyph::RepeatEnd)) {
            if (v.current().notes.empty() && v.part.measures.size() > 1) {
                v.part.measures[v.part.measures.size() - 2].repeatBackward = true;
            } else {
                v.current().repeatBackward = true;
                v.closeMeasure(BarStyle::Regular);
            }
            return false;
        }
        if (const auto bar = m_glyphs.barOf(glyph)) {
            BarStyle style = BarStyle::Regular;
            if (*bar == BarGlyph::Double)
                style = BarStyle::Double;
            else if (*bar == BarGlyph::Final)
                style = BarStyle::Final;
            else if (*bar == BarGlyph::Dashed)
                style = BarStyle::Dashed;
            if (!v.current().notes.empty()) {
                v.closeMeasure(style);
            } else if (v.part.measures.size() > 1 && style != BarStyle::Regular) {
                // A second bar line in a row restyles the end of the measure before.
                v.part.measures[v.part.measures.size() - 2].endBar = style;
            }
            return false;
        }
        if (!described)
            return false;
        if (symbol >= u'0' && symbol <= u'7') {
            Note note;
            note.rest = symbol == u'0';
            note.pitch = JianpuPitch{symbol - u'0', event.note.octave, v.pendingAccidental};
            note.ticks = event.note.duration;
            v.pendingAccidental = 0;
            const int tempo = cell.tempo == 0 ? 120 : cell.tempo;
            if (tempo != v.tempo) {
                note.tempo = tempo;
                v.tempo = tempo;
            }
            if (v.part.measures.size() == 1 && v.current().notes.empty() && !m_partStarted.contains(cell.channel)) {
                m_partStarted.insert(cell.channel);
                v.part.program = cell.program;
                v.part.volume = cell.volume & 0x7F;
                v.part.transpose = cell.transpose;
            }
            v.current().notes.push_back(note);
            v.last = std::make_pair(v.part.measures.size() - 1, v.current().notes.size() - 1);
            if (!note.rest)
                m_rowNotesDone.push_back(NoteRef{cell.channel, v.last->first, v.last->second, m_column});
            m_noteOfCell[index] = NoteRef{cell.channel, v.last->first, v.last->second, m_column};
            return true;
        }
        if (symbol == u'-' || symbol == u'.' || symbol == u'X' || symbol == u'x') {
            if (event.note.duration <= 0)
                return false;
            extend(v, event.note.duration);
            return true;
        }
        if (symbol == u'#' || symbol == u'b' || symbol == u'B')
            v.pendingAccidental += event.note.accidental;
        return false;
    }

    // A dash or dot: the note before it lasts longer; across a bar line the
    // note is held into the new measure by a tie.
    void extend(Voice &v, int ticks)
    {
        if (!v.last) {
            Note rest;
            rest.rest = true;
            rest.ticks = ticks;
            v.current().notes.push_back(rest);
            v.last = std::make_pair(v.part.measures.size() - 1, v.current().notes.size() - 1);
            return;
        }
        const size_t currentMeasure = v.part.measures.size() - 1;
        Note &held = v.part.measures[v.last->first].notes[v.last->second];
        if (v.last->first == currentMeasure) {
            held.ticks += ticks;
            return;
        }
        Note next;
        next.rest = held.rest;
        next.pitch = held.pitch;
        next.ticks = ticks;
        if (!held.rest) {
            held.tieStart = true;
            next.tieStop = true;
        }
        v.current().notes.push_back(next);
        v.last = std::make_pair(currentMeasure, v.current().notes.size() - 1);
    }

    void attachLyrics(const std::vector<NoteRef> &notes, const QStringList &rows)
    {
        for (int verse = 0; verse < rows.size(); ++verse) {
            const std::vector<std::pair<int, Lyric>> syllables = splitSyllables(rows[verse]);
            // A row typed to align with the notes puts each syllable under its
            // note, leaving some notes without one; otherwise they go in order.
            std::vector<size_t> target;
            for (const auto &[column, lyric] : syllables) {
                const auto at = std::find_if(notes.begin(), notes.end(),
                                             [column = column](const NoteRef &n) { return n.column == column; });
                if (at == notes.end())
                    break;
                target.push_back(static_cast<size_t>(at - notes.begin()));
            }
            if (target.size() != syllables.size()) {
                target.clear();
                for (size_t i = 0; i < syllables.size(); ++i)
                    target.push_back(i);
            }
            for (size_t i = 0; i < syllables.size() && target[i] < notes.size(); ++i) {
                const NoteRef &ref = notes[target[i]];
                Note &note = m_voices[ref.part].part.measures[ref.measure].notes[ref.note];
                if (note.lyrics.size() <= static_cast<size_t>(verse))
                    note.lyrics.resize(static_cast<size_t>(verse) + 1);
                note.lyrics[static_cast<size_t>(verse)] = syllables[i].second;
            }
            if (syllables.size() > notes.size())
                warnOnce(
                    QStringLiteral("a lyrics row has more syllables than the notes above it; the rest is left out"));
        }
    }

    // Notes under a tuplet part showing "3" from its first to its last note
    // are a triplet: they sound in two thirds of their written length.
    void readTriplets()
    {
        for (int i = 0; i < m_doc.parts().count(); ++i) {
            ScorePart &part = m_doc.parts().at(i);
            const int32_t kind = part.kindCode();
            if (kind != PartKind::TupletArch && kind != PartKind::FilledTupletArch
                && kind != PartKind::FlatTupletBracket && kind != PartKind::ThinTupletArch)
                continue;
            if (part.text.trimmed() != QLatin1String("3")) {
                warnOnce(QStringLiteral("tuplet marks other than \"3\" are not exported"));
                continue;
            }
            std::vector<int> cells;
            if (NoteAnchoring::computeAnchors(part, m_doc.text(), &cells) < 2 || cells.size() < 2)
                continue;
            const auto [low, high] = std::minmax(cells.front(), cells.back());
            std::vector<Note *> notes;
            for (auto it = m_noteOfCell.lower_bound(low); it != m_noteOfCell.end() && it->first <= high; ++it) {
                const NoteRef &ref = it->second;
                notes.push_back(&m_voices[ref.part].part.measures[ref.measure].notes[ref.note]);
            }
            bool plain = notes.size() >= 2;
            int total = 0;
            for (const Note *n : notes) {
                plain = plain && n->tuplet == TupletMark::None && !n->tieStop && !n->tieStart;
                total += n->ticks;
            }
            // A triplet fills a whole number of its written values' thirds.
            if (!plain || total % 3 != 0) {
                warnOnce(QStringLiteral("a tuplet mark that does not cover whole notes is not exported"));
                continue;
            }
            for (size_t k = 0; k < notes.size(); ++k)
                notes[k]->tuplet = k == 0                  ? TupletMark::Start
                                   : k + 1 == notes.size() ? TupletMark::Stop
                                                           : TupletMark::Inside;
        }
    }

    void finishParts()
    {
        size_t longest = 0;
        for (auto &[channel, v] : m_voices) {
            auto &measures = v.part.measures;
            while (measures.size() > 1 && measures.back().notes.empty() && !measures.back().repeatForward)
                measures.pop_back();
            if (measures.size() == 1 && measures.back().notes.empty())
                continue;
            longest = std::max(longest, measures.size());
        }
        for (auto &[channel, v] : m_voices) {
            if (v.part.measures.size() == 1 && v.part.measures.back().notes.empty())
                continue;
            v.part.name = QStringLiteral("通道 %1").arg(channel + 1);
            // Parts of equal length: the shorter ones rest to the end.
            v.part.measures.resize(longest);
            m_score.parts.push_back(std::move(v.part));
        }
        if (m_score.parts.size() == 1)
            m_score.parts.front().name = m_score.title.isEmpty() ? QStringLiteral("简谱") : m_score.title;
    }

    CMelontaDoc &m_doc;
    const JianpuGlyphs &m_glyphs;
    const GlyphLookup &m_lookup;
    Score m_score;
    std::map<int, Voice> m_voices;
    std::vector<NoteRef> m_rowNotesDone;
    QSet<int> m_partStarted;
    bool m_keySeen = false;
    int m_column = 0;
    std::map<int, NoteRef> m_noteOfCell; // cell index of each note and rest
};

} // namespace

std::vector<std::pair<int, Lyric>> splitSyllables(const QString &row)
{
    std::vector<std::pair<int, Lyric>> out;
    QString word;
    int start = 0;
    const auto flush = [&] {
        if (word.isEmpty())
            return;
        Lyric lyric;
        if (word.endsWith(QLatin1Char('-')) && word.size() > 1) {
            lyric.continues = true;
            word.chop(1);
        }
        lyric.text = word;
        out.emplace_back(start, lyric);
        word.clear();
    };
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        if (c.isSpace() || c == QChar(0x3000)) {
            flush();
        } else if (isHan(c) && !c.isPunct()) {
            flush();
            start = static_cast<int>(i);
            word = c;
            flush();
        } else if (c.isPunct() && word.isEmpty() && !out.empty() && c != QLatin1Char('-')) {
            out.back().second.text += c; // punctuation belongs to the syllable before it
        } else {
            if (word.isEmpty())
                start = static_cast<int>(i);
            word += c;
        }
    }
    flush();
    return out;
}

Score readJianpu(CMelontaDoc &document, const JianpuGlyphs &glyphs) { return Reader(document, glyphs).read(); }

} // namespace melonta::exchange
