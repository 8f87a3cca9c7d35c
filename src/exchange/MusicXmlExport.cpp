#include "exchange/MusicXmlExport.h"

#include "exchange/JianpuGlyphs.h"
#include "exchange/JianpuReading.h"
#include "exchange/MxlContainer.h"

#include <QDate>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <map>

namespace melonta::exchange {
namespace {

constexpr const char *kStepNames[7] = {"C", "D", "E", "F", "G", "A", "B"};

struct BaseValue {
    int ticks;
    const char *type;
};
constexpr BaseValue kBaseValues[] = {{768, "breve"}, {384, "whole"}, {192, "half"}, {96, "quarter"}, {48, "eighth"},
                                     {24, "16th"},   {12, "32nd"},   {6, "64th"},   {3, "128th"}};

// The alteration a key signature gives each step.
std::array<int, 7> keyAlterations(int fifths)
{
    std::array<int, 7> alters{};
    static constexpr int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    static constexpr int flatOrder[7] = {6, 2, 5, 1, 4, 0, 3}; // B E A D G C F
    for (int i = 0; i < std::min(7, std::abs(fifths)); ++i)
        alters[static_cast<size_t>(fifths > 0 ? sharpOrder[i] : flatOrder[i])] = fifths > 0 ? 1 : -1;
    return alters;
}

const char *accidentalName(int alter)
{
    switch (alter) {
    case -2:
        return "flat-flat";
    case -1:
        return "flat";
    case 0:
        return "natural";
    case 1:
        return "sharp";
    case 2:
        return "double-sharp";
    default:
        return nullptr;
    }
}

const char *barStyleName(BarStyle style)
{
    switch (style) {
    case BarStyle::Double:
        return "light-light";
    case BarStyle::Final:
        return "light-heavy";
    case BarStyle::Dashed:
        return "dashed";
    case BarStyle::Heavy:
        return "heavy";
    case BarStyle::Regular:
        break;
    }
    return "regular";
}

const char *tempoNoteType(int noteValue)
{
    switch (noteValue) {
    case 0:
        return "half";
    case 2:
        return "eighth";
    default:
        return "quarter";
    }
}

class Writer {
public:
    explicit Writer(const Score &score)
        : m_score(score)
        , m_xml(&m_bytes)
        , m_key(score.key.normalised())
    {
    }

    QByteArray write()
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
        m_xml.writeStartDocument(QStringLiteral("1.0"), false);
        m_xml.writeDTD(QStringLiteral("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
                                      "\"http://www.musicxml.org/dtds/partwise.dtd\">"));
        m_xml.writeStartElement(QStringLiteral("score-partwise"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("4.0"));
        writeHeader();
        for (size_t i = 0; i < m_score.parts.size(); ++i)
            writePart(m_score.parts[i], static_cast<int>(i));
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return m_bytes;
    }

private:
    void text(const char *name, const QString &value) { m_xml.writeTextElement(QLatin1String(name), value); }

    void writeHeader()
    {
        if (!m_score.title.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("work"));
            text("work-title", m_score.title);
            m_xml.writeEndElement();
        }
        m_xml.writeStartElement(QStringLiteral("identification"));
        if (!m_score.composer.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("creator"));
            m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("composer"));
            m_xml.writeCharacters(m_score.composer);
            m_xml.writeEndElement();
        }
        if (!m_score.lyricist.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("creator"));
            m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("lyricist"));
            m_xml.writeCharacters(m_score.lyricist);
            m_xml.writeEndElement();
        }
        m_xml.writeStartElement(QStringLiteral("encoding"));
        text("software", QStringLiteral("Melonta"));
        text("encoding-date", QDate::currentDate().toString(Qt::ISODate));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        const std::pair<const char *, QString> credits[] = {{"title", m_score.title},
                                                            {"subtitle", m_score.subtitle},
                                                            {"composer", m_score.composer},
                                                            {"lyricist", m_score.lyricist}};
        for (const auto &[type, words] : credits) {
            if (words.isEmpty())
                continue;
            m_xml.writeStartElement(QStringLiteral("credit"));
            m_xml.writeAttribute(QStringLiteral("page"), QStringLiteral("1"));
            text("credit-type", QLatin1String(type));
            text("credit-words", words);
            m_xml.writeEndElement();
        }
        m_xml.writeStartElement(QStringLiteral("part-list"));
        for (size_t i = 0; i < m_score.parts.size(); ++i) {
            const Part &part = m_score.parts[i];
            const QString id = partId(static_cast<int>(i));
            m_xml.writeStartElement(QStringLiteral("score-part"));
            m_xml.writeAttribute(QStringLiteral("id"), id);
            text("part-name", part.name);
            m_xml.writeStartElement(QStringLiteral("score-instrument"));
            m_xml.writeAttribute(QStringLiteral("id"), id + QStringLiteral("-I1"));
            text("instrument-name", part.name);
            m_xml.writeEndElement();
            m_xml.writeStartElement(QStringLiteral("midi-instrument"));
            m_xml.writeAttribute(QStringLiteral("id"), id + QStringLiteral("-I1"));
            text("midi-channel", QString::number(part.channel + 1));
            text("midi-program", QString::number(part.program + 1));
            text("volume", QString::number(part.volume * 100.0 / 127.0, 'f', 4));
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    static QString partId(int index) { return QStringLiteral("P%1").arg(index + 1); }

    void writePart(const Part &part, int index)
    {
        m_xml.writeStartElement(QStringLiteral("part"));
        m_xml.writeAttribute(QStringLiteral("id"), partId(index));
        Key key = m_key;
        std::optional<TimeSignature> time = m_score.time;
        std::vector<std::optional<bool>> continuing; // per verse: the last syllable went on
        bool firstTempo = true;
        for (size_t m = 0; m < part.measures.size(); ++m) {
            const Measure &measure = part.measures[m];
            m_xml.writeStartElement(QStringLiteral("measure"));
            m_xml.writeAttribute(QStringLiteral("number"), QString::number(m + 1));
            if (measure.repeatForward) {
                m_xml.writeStartElement(QStringLiteral("barline"));
                m_xml.writeAttribute(QStringLiteral("location"), QStringLiteral("left"));
                text("bar-style", QStringLiteral("heavy-light"));
                m_xml.writeEmptyElement(QStringLiteral("repeat"));
                m_xml.writeAttribute(QStringLiteral("direction"), QStringLiteral("forward"));
                m_xml.writeEndElement();
            }
            const bool newKey = measure.key && !(measure.key->normalised() == key);
            if (newKey)
                key = measure.key->normalised();
            const bool newTime = measure.time && (!time || !(*measure.time == *time));
            if (measure.time)
                time = measure.time;
            if (m == 0 || newKey || newTime)
                writeAttributes(part, key, m == 0 ? time : (newTime ? time : std::nullopt), m == 0);
            std::array<int, 7> keyAlters = keyAlterations(key.fifths());
            std::map<std::pair<int, int>, int> measureAlters; // (step, octave) -> alteration in force
            bool wroteNote = false;
            for (const Note &note : measure.notes) {
                if (note.tempo > 0)
                    writeTempo(note.tempo, firstTempo);
                firstTempo = false;
                writeNote(note, key, keyAlters, measureAlters, continuing);
                wroteNote = true;
            }
            if (!wroteNote && m > 0 && measure.notes.empty() && !measure.repeatForward && !measure.repeatBackward) {
                // A measure a shorter part rests through.
                m_xml.writeStartElement(QStringLiteral("note"));
                m_xml.writeEmptyElement(QStringLiteral("rest"));
                m_xml.writeAttribute(QStringLiteral("measure"), QStringLiteral("yes"));
                text("duration", QString::number(time ? time->measureTicks() : 4 * kTicksPerQuarter));
                text("voice", QStringLiteral("1"));
                m_xml.writeEndElement();
            }
            if (measure.endBar != BarStyle::Regular || measure.repeatBackward) {
                m_xml.writeStartElement(QStringLiteral("barline"));
                m_xml.writeAttribute(QStringLiteral("location"), QStringLiteral("right"));
                text("bar-style", QLatin1String(measure.repeatBackward ? "light-heavy" : barStyleName(measure.endBar)));
                if (measure.repeatBackward) {
                    m_xml.writeEmptyElement(QStringLiteral("repeat"));
                    m_xml.writeAttribute(QStringLiteral("direction"), QStringLiteral("backward"));
                }
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writeAttributes(const Part &part, const Key &key, const std::optional<TimeSignature> &time, bool first)
    {
        m_xml.writeStartElement(QStringLiteral("attributes"));
        if (first)
            text("divisions", QString::number(kTicksPerQuarter));
        m_xml.writeStartElement(QStringLiteral("key"));
        text("fifths", QString::number(key.fifths()));
        text("mode", QStringLiteral("major"));
        m_xml.writeEndElement();
        if (time) {
            m_xml.writeStartElement(QStringLiteral("time"));
            text("beats", QString::number(time->beats));
            text("beat-type", QString::number(time->beatType));
            m_xml.writeEndElement();
        }
        if (first) {
            m_xml.writeStartElement(QStringLiteral("clef"));
            text("sign", QStringLiteral("G"));
            text("line", QStringLiteral("2"));
            m_xml.writeEndElement();
            if (part.transpose != 0) {
                m_xml.writeStartElement(QStringLiteral("transpose"));
                text("chromatic", QString::number(part.transpose));
                m_xml.writeEndElement();
            }
        }
        m_xml.writeEndElement();
    }

    void writeTempo(int tempo, bool first)
    {
        m_xml.writeStartElement(QStringLiteral("direction"));
        m_xml.writeAttribute(QStringLiteral("placement"), QStringLiteral("above"));
        m_xml.writeStartElement(QStringLiteral("direction-type"));
        m_xml.writeStartElement(QStringLiteral("metronome"));
        if (first && m_score.tempoMark) {
            text("beat-unit", QLatin1String(tempoNoteType(m_score.tempoMark->noteValue)));
            if (m_score.tempoMark->noteValue == 3) {
                m_xml.writeEmptyElement(QStringLiteral("beat-unit-dot"));
            }
            text("per-minute", QString::number(m_score.tempoMark->perMinute));
        } else {
            text("beat-unit", QStringLiteral("quarter"));
            text("per-minute", QString::number(tempo));
        }
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEmptyElement(QStringLiteral("sound"));
        m_xml.writeAttribute(QStringLiteral("tempo"), QString::number(tempo));
        m_xml.writeEndElement();
    }

    void writeNote(const Note &note, const Key &key, const std::array<int, 7> &keyAlters,
                   std::map<std::pair<int, int>, int> &measureAlters, std::vector<std::optional<bool>> &continuing)
    {
        const StaffPitch pitch = toStaff(key, note.pitch);
        const std::vector<WrittenValue> values = writtenValues(note.ticks);
        const bool triplet = note.tuplet != TupletMark::None;
        int written = 0; // of the values so far
        for (size_t i = 0; i < values.size(); ++i) {
            // A triplet sounds in two thirds of its written length.
            const int before = triplet ? written * 2 / 3 : written;
            written += values[i].ticks;
            const int duration = (triplet ? written * 2 / 3 : written) - before;
            const bool first = i == 0;
            const bool last = i + 1 == values.size();
            const bool tieStop = !note.rest && (first ? note.tieStop : true);
            const bool tieStart = !note.rest && (last ? note.tieStart : true);
            m_xml.writeStartElement(QStringLiteral("note"));
            if (note.rest) {
                m_xml.writeEmptyElement(QStringLiteral("rest"));
            } else {
                m_xml.writeStartElement(QStringLiteral("pitch"));
                text("step", QLatin1String(kStepNames[pitch.step]));
                if (pitch.alter != 0)
                    text("alter", QString::number(pitch.alter));
                text("octave", QString::number(pitch.octave));
                m_xml.writeEndElement();
            }
            text("duration", QString::number(duration));
            if (tieStop) {
                m_xml.writeEmptyElement(QStringLiteral("tie"));
                m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
            }
            if (tieStart) {
                m_xml.writeEmptyElement(QStringLiteral("tie"));
                m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
            }
            text("voice", QStringLiteral("1"));
            text("type", QLatin1String(values[i].type));
            for (int d = 0; d < values[i].dots; ++d)
                m_xml.writeEmptyElement(QStringLiteral("dot"));
            if (!note.rest && first) {
                // Staff notation keeps an accidental to the end of the measure;
                // each jianpu sign is for its own note, so every change is shown.
                const auto place = std::make_pair(pitch.step, pitch.octave);
                const auto known = measureAlters.find(place);
                const int inForce
                    = known != measureAlters.end() ? known->second : keyAlters[static_cast<size_t>(pitch.step)];
                if ((pitch.alter != inForce || (note.pitch.accidental != 0 && !note.tieStop))
                    && accidentalName(pitch.alter))
                    text("accidental", QLatin1String(accidentalName(pitch.alter)));
                measureAlters[place] = pitch.alter;
            }
            if (triplet) {
                m_xml.writeStartElement(QStringLiteral("time-modification"));
                text("actual-notes", QStringLiteral("3"));
                text("normal-notes", QStringLiteral("2"));
                m_xml.writeEndElement();
            }
            const bool tupletStart = note.tuplet == TupletMark::Start && first;
            const bool tupletStop = note.tuplet == TupletMark::Stop && last;
            if (tieStop || tieStart || tupletStart || tupletStop) {
                m_xml.writeStartElement(QStringLiteral("notations"));
                if (tupletStart || tupletStop) {
                    m_xml.writeEmptyElement(QStringLiteral("tuplet"));
                    m_xml.writeAttribute(QStringLiteral("type"),
                                         tupletStart ? QStringLiteral("start") : QStringLiteral("stop"));
                }
                if (tieStop) {
                    m_xml.writeEmptyElement(QStringLiteral("tied"));
                    m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
                }
                if (tieStart) {
                    m_xml.writeEmptyElement(QStringLiteral("tied"));
                    m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
                }
                m_xml.writeEndElement();
            }
            if (first)
                writeLyrics(note, continuing);
            m_xml.writeEndElement();
        }
    }

    void writeLyrics(const Note &note, std::vector<std::optional<bool>> &continuing)
    {
        for (size_t verse = 0; verse < note.lyrics.size(); ++verse) {
            const std::optional<Lyric> &lyric = note.lyrics[verse];
            if (!lyric || lyric->text.isEmpty())
                continue;
            if (continuing.size() <= verse)
                continuing.resize(verse + 1);
            const bool before = continuing[verse].value_or(false);
            const char *syllabic
                = before ? (lyric->continues ? "middle" : "end") : (lyric->continues ? "begin" : "single");
            continuing[verse] = lyric->continues;
            m_xml.writeStartElement(QStringLiteral("lyric"));
            m_xml.writeAttribute(QStringLiteral("number"), QString::number(verse + 1));
            text("syllabic", QLatin1String(syllabic));
            text("text", lyric->text);
            m_xml.writeEndElement();
        }
    }

    const Score &m_score;
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
    Key m_key;
};

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
}

} // namespace

std::vector<WrittenValue> writtenValues(int ticks)
{
    std::vector<WrittenValue> out;
    int left = std::max(ticks, 0);
    while (left > 0) {
        WrittenValue best{0, nullptr, 0};
        for (const BaseValue &base : kBaseValues) {
            for (int dots = 0; dots <= 2; ++dots) {
                // A value with n dots lasts base * (2 - 1/2^n).
                const int whole = base.ticks * ((2 << dots) - 1);
                if (whole % (1 << dots) != 0)
                    continue;
                const int value = whole / (1 << dots);
                if (value <= left && value > best.ticks)
                    best = WrittenValue{value, base.type, dots};
            }
        }
        if (best.ticks == 0) {
            // Less than the shortest written value: it lengthens the value
            // before it (the duration stays exact), or stands as the shortest.
            if (out.empty())
                out.push_back(WrittenValue{left, "128th", 0});
            else
                out.back().ticks += left;
            break;
        }
        out.push_back(best);
        left -= best.ticks;
    }
    if (out.empty())
        out.push_back(WrittenValue{0, "quarter", 0});
    return out;
}

QByteArray writeMusicXml(const Score &score) { return Writer(score).write(); }

bool exportMusicXml(CMelontaDoc &document, const QString &path, QString *error, QStringList *warnings)
{
    const JianpuGlyphs glyphs = JianpuGlyphs::fromServices();
    const Score score = readJianpu(document, glyphs);
    if (warnings)
        *warnings = score.warnings;
    const QByteArray xml = writeMusicXml(score);
    if (QFileInfo(path).suffix().compare(QLatin1String("mxl"), Qt::CaseInsensitive) == 0) {
        QByteArray container;
        if (!MxlContainer::pack(xml, QStringLiteral("score.musicxml"), &container, error))
            return false;
        return writeFileAtomically(path, container, error);
    }
    return writeFileAtomically(path, xml, error);
}

} // namespace melonta::exchange
