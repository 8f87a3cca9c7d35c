#include "exchange/MusicXmlImport.h"

#include "exchange/MxlContainer.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <map>

namespace melonta::exchange {
namespace {

int stepIndex(QStringView step)
{
    static const QString steps = QStringLiteral("CDEFGAB");
    return step.size() == 1 ? static_cast<int>(steps.indexOf(step[0].toUpper())) : -1;
}

// What a <note> element holds, as far as jianpu needs it.
struct RawNote {
    bool grace = false;
    bool cue = false;
    bool chord = false;
    bool rest = false;
    bool unpitched = false;
    bool pitched = false;
    StaffPitch pitch;
    double alter = 0;
    double duration = 0;
    bool tieStart = false;
    bool tieStop = false;
    QString voice;
    int actual = 0; // time modification
    int normal = 0;
    bool tupletStart = false;
    bool tupletStop = false;
    std::vector<std::pair<QString, Lyric>> lyrics; // (number, lyric)
};

class Parser {
public:
    Parser(const QByteArray &bytes, int part)
        : m_xml(bytes)
        , m_wantedPart(part)
    {
        m_xml.setNamespaceProcessing(false);
    }

    bool parse(Score *score, QString *error)
    {
        if (!run()) {
            *error = m_error.isEmpty() ? describeXmlError() : m_error;
            if (m_xml.lineNumber() > 0 && m_error.isEmpty())
                *error += QStringLiteral(" (line %1)").arg(m_xml.lineNumber());
            // The reader's messages can quote the file, line breaks and all;
            // a refusal stays one line.
            *error = error->simplified();
            return false;
        }
        *score = std::move(m_score);
        return true;
    }

private:
    QString describeXmlError() const
    {
        return m_xml.hasError() ? QStringLiteral("the MusicXML is malformed: %1").arg(m_xml.errorString())
                                : QStringLiteral("the MusicXML ended too early");
    }

    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    void warnOnce(const QString &line)
    {
        if (!m_score.warnings.contains(line))
            m_score.warnings << line;
    }

    // The next token, with the guards every token passes: no entity
    // declarations, no unresolved entity references, bounded nesting.
    bool next()
    {
        const auto token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            if (!m_xml.entityDeclarations().isEmpty())
                return fail(QStringLiteral("the MusicXML declares its own entities, which are not read"));
            break;
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("the MusicXML uses an unknown entity \"&%1;\"").arg(m_xml.name()));
        case QXmlStreamReader::StartElement:
            if (++m_depth > kMaxNesting)
                return fail(QStringLiteral("the MusicXML nests elements deeper than %1 levels").arg(kMaxNesting));
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            break;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
        return true;
    }

    // Reads to the end of the current element, collecting its text.
    bool readText(QString *out)
    {
        out->clear();
        const int depth = m_depth;
        while (!m_xml.atEnd()) {
            if (!next())
                return false;
            if (m_xml.isCharacters())
                *out += m_xml.text();
            if (m_xml.isEndElement() && m_depth < depth)
                return true;
        }
        return false;
    }

    bool skip()
    {
        const int depth = m_depth;
        while (!m_xml.atEnd()) {
            if (!next())
                return false;
            if (m_xml.isEndElement() && m_depth < depth)
                return true;
        }
        return false;
    }

    // Calls `child(name)` for every child element of the current element.
    template <typename F> bool children(F child)
    {
        const int depth = m_depth;
        while (!m_xml.atEnd()) {
            if (!next())
                return false;
            if (m_xml.isStartElement()) {
                if (!child(m_xml.name().toString()))
                    return false;
            } else if (m_xml.isEndElement() && m_depth < depth) {
                return true;
            }
        }
        return false;
    }

    bool run()
    {
        while (!m_xml.atEnd()) {
            if (!next())
                return false;
            if (m_xml.isStartElement())
                break;
        }
        if (!m_xml.isStartElement())
            return fail(QStringLiteral("the file holds no MusicXML score"));
        if (m_xml.name() == QLatin1String("score-timewise"))
            return fail(QStringLiteral("timewise MusicXML is not read; save the score as partwise MusicXML"));
        if (m_xml.name() != QLatin1String("score-partwise"))
            return fail(QStringLiteral("the file is not a MusicXML score (it starts with <%1>)").arg(m_xml.name()));
        int partsSeen = 0;
        const bool ok = children([&](const QString &name) {
            if (name == QLatin1String("work"))
                return children([&](const QString &n) {
                    if (n == QLatin1String("work-title"))
                        return readText(&m_workTitle);
                    return skip();
                });
            if (name == QLatin1String("movement-title"))
                return readText(&m_movementTitle);
            if (name == QLatin1String("identification"))
                return readIdentification();
            if (name == QLatin1String("credit"))
                return readCredit();
            if (name == QLatin1String("part-list"))
                return readPartList();
            if (name == QLatin1String("part")) {
                ++partsSeen;
                const QString id = m_xml.attributes().value(QLatin1String("id")).toString();
                const bool wanted = m_partId.isEmpty() ? partsSeen == m_wantedPart : id == m_partId;
                if (!wanted || m_partRead)
                    return skip();
                m_partRead = true;
                return readPart();
            }
            return skip();
        });
        if (!ok)
            return false;
        if (!m_partRead) {
            const int count = std::max(partsSeen, static_cast<int>(m_partIds.size()));
            return fail(count == 0 ? QStringLiteral("the MusicXML score has no parts")
                                   : QStringLiteral("the MusicXML score has %1 part%2; there is no part %3")
                                         .arg(count)
                                         .arg(count == 1 ? "" : "s")
                                         .arg(m_wantedPart));
        }
        finishHeader();
        return true;
    }

    bool readIdentification()
    {
        return children([&](const QString &name) {
            if (name != QLatin1String("creator"))
                return skip();
            const QString type = m_xml.attributes().value(QLatin1String("type")).toString();
            QString value;
            if (!readText(&value))
                return false;
            if (type == QLatin1String("composer") && m_score.composer.isEmpty())
                m_score.composer = value.simplified();
            else if ((type == QLatin1String("lyricist") || type == QLatin1String("poet")) && m_score.lyricist.isEmpty())
                m_score.lyricist = value.simplified();
            return true;
        });
    }

    bool readCredit()
    {
        QString type;
        QString words;
        const bool ok = children([&](const QString &name) {
            if (name == QLatin1String("credit-type"))
                return readText(&type);
            if (name == QLatin1String("credit-words")) {
                QString w;
                if (!readText(&w))
                    return false;
                if (!words.isEmpty())
                    words += QLatin1Char(' ');
                words += w.simplified();
                return true;
            }
            return skip();
        });
        if (ok && !words.isEmpty())
            m_credits.emplace(type.trimmed(), words);
        return ok;
    }

    bool readPartList()
    {
        return children([&](const QString &name) {
            if (name != QLatin1String("score-part"))
                return skip();
            const QString id = m_xml.attributes().value(QLatin1String("id")).toString();
            m_partIds << id;
            const bool wanted = static_cast<int>(m_partIds.size()) == m_wantedPart;
            if (wanted)
                m_partId = id;
            return children([&](const QString &n) {
                if (wanted && n == QLatin1String("part-name"))
                    return readText(&m_part.name);
                if (wanted && n == QLatin1String("midi-instrument"))
                    return readMidiInstrument();
                return skip();
            });
        });
    }

    bool readMidiInstrument()
    {
        if (m_midiRead)
            return skip();
        m_midiRead = true;
        return children([&](const QString &name) {
            QString value;
            if (!readText(&value))
                return false;
            const double number = value.trimmed().toDouble();
            if (name == QLatin1String("midi-channel") && number >= 1 && number <= 16)
                m_part.channel = static_cast<int>(number) - 1;
            else if (name == QLatin1String("midi-program") && number >= 1 && number <= 128)
                m_part.program = static_cast<int>(number) - 1;
            else if (name == QLatin1String("volume") && number >= 0 && number <= 100)
                m_part.volume = static_cast<int>(std::lround(number * 127.0 / 100.0));
            return true;
        });
    }

    bool readPart()
    {
        const bool ok = children([&](const QString &name) {
            if (name != QLatin1String("measure"))
                return skip();
            if (static_cast<int>(m_part.measures.size()) >= kMaxMeasures)
                return fail(QStringLiteral("the part has more than %1 measures").arg(kMaxMeasures));
            m_part.measures.emplace_back();
            return readMeasure(m_part.measures.back());
        });
        if (ok)
            m_score.parts.push_back(std::move(m_part));
        return ok;
    }

    bool readMeasure(Measure &measure)
    {
        return children([&](const QString &name) {
            if (name == QLatin1String("attributes"))
                return readAttributes(measure);
            if (name == QLatin1String("note"))
                return readNote(measure);
            if (name == QLatin1String("direction"))
                return children([&](const QString &n) {
                    if (n == QLatin1String("sound"))
                        return readSound();
                    if (n == QLatin1String("direction-type"))
                        return children([&](const QString &t) {
                            if (t == QLatin1String("metronome"))
                                return readMetronome();
                            leftOut(t);
                            return skip();
                        });
                    return skip();
                });
            if (name == QLatin1String("sound"))
                return readSound();
            if (name == QLatin1String("barline"))
                return readBarline(measure);
            if (name == QLatin1String("forward"))
                return readForward(measure);
            return skip();
        });
    }

    // One warning for each kind of marking jianpu does not take over.
    void leftOut(const QString &element) { warnOnce(QStringLiteral("<%1> markings are left out").arg(element)); }

    bool readSound()
    {
        for (const char *jump : {"segno", "dalsegno", "dacapo", "fine", "coda", "tocoda"})
            if (m_xml.attributes().hasAttribute(QLatin1String(jump)))
                warnOnce(QStringLiteral("jumps (segno, coda, D.S., D.C., fine) are left out"));
        const auto tempo = m_xml.attributes().value(QLatin1String("tempo"));
        if (!tempo.isEmpty()) {
            const double value = tempo.toDouble();
            if (value > 0 && std::isfinite(value)) {
                int t = static_cast<int>(std::lround(std::min(value, 1000.0)));
                if (t < 1 || t > 255) {
                    warnOnce(
                        QStringLiteral("tempo %1 is outside 1 to 255 quarter notes per minute; the nearest is used")
                            .arg(t));
                    t = std::clamp(t, 1, 255);
                }
                m_pendingTempo = t;
            }
        }
        return skip();
    }

    bool readMetronome()
    {
        QString unit;
        int dots = 0;
        QString perMinute;
        const bool ok = children([&](const QString &name) {
            if (name == QLatin1String("beat-unit"))
                return unit.isEmpty() ? readText(&unit) : skip();
            if (name == QLatin1String("beat-unit-dot")) {
                ++dots;
                return skip();
            }
            if (name == QLatin1String("per-minute"))
                return readText(&perMinute);
            return skip();
        });
        if (!ok || m_score.tempoMark)
            return ok;
        const double value = perMinute.trimmed().toDouble();
        if (value <= 0 || !std::isfinite(value))
            return true;
        TempoMark mark;
        mark.perMinute = static_cast<int>(std::lround(std::min(value, 9999.0)));
        unit = unit.trimmed();
        mark.noteValue = unit == QLatin1String("half") ? 0 : unit == QLatin1String("eighth") ? 2 : 1;
        if (unit == QLatin1String("quarter") && dots == 1)
            mark.noteValue = 3;
        m_score.tempoMark = mark;
        // The sounding tempo in quarter notes, when no <sound> gives it.
        static constexpr double quarters[4] = {2.0, 1.0, 0.5, 1.5};
        m_metronomeTempo = std::clamp(static_cast<int>(std::lround(mark.perMinute * quarters[mark.noteValue])), 1, 255);
        return true;
    }

    bool readBarline(Measure &measure)
    {
        const QString location = m_xml.attributes().value(QLatin1String("location")).toString();
        QString style;
        QString repeat;
        const bool ok = children([&](const QString &name) {
            if (name == QLatin1String("bar-style"))
                return readText(&style);
            if (name == QLatin1String("repeat")) {
                repeat = m_xml.attributes().value(QLatin1String("direction")).toString();
                return skip();
            }
            if (name == QLatin1String("ending")) {
                warnOnce(QStringLiteral("volta brackets (first and second endings) are left out"));
                return skip();
            }
            return skip();
        });
        if (!ok)
            return false;
        if (repeat == QLatin1String("forward"))
            measure.repeatForward = true;
        else if (repeat == QLatin1String("backward"))
            measure.repeatBackward = true;
        if (location == QLatin1String("left") || !repeat.isEmpty())
            return true;
        style = style.trimmed();
        if (style == QLatin1String("light-light"))
            measure.endBar = BarStyle::Double;
        else if (style == QLatin1String("light-heavy"))
            measure.endBar = BarStyle::Final;
        else if (style == QLatin1String("dashed") || style == QLatin1String("dotted"))
            measure.endBar = BarStyle::Dashed;
        else if (style == QLatin1String("heavy") || style == QLatin1String("heavy-heavy"))
            measure.endBar = BarStyle::Heavy;
        return true;
    }

    bool readAttributes(Measure &measure)
    {
        return children([&](const QString &name) {
            QString value;
            if (name == QLatin1String("divisions")) {
                if (!readText(&value))
                    return false;
                const double d = value.trimmed().toDouble();
                if (!(d > 0) || d > 1e6)
                    return fail(
                        QStringLiteral("the MusicXML gives %1 divisions per quarter note").arg(value.trimmed()));
                m_divisions = d;
                return true;
            }
            if (name == QLatin1String("key"))
                return children([&](const QString &n) {
                    if (n != QLatin1String("fifths"))
                        return skip();
                    if (!readText(&value))
                        return false;
                    bool isNumber = false;
                    const int fifths = value.trimmed().toInt(&isNumber);
                    if (!isNumber || fifths < -7 || fifths > 7)
                        return true;
                    const Key key = Key::fromFifths(fifths);
                    if (!m_keySeen) {
                        m_score.key = key;
                        m_keySeen = true;
                        m_currentKey = key;
                    } else if (!(key == m_currentKey)) {
                        measure.key = key;
                        m_currentKey = key;
                    }
                    return true;
                });
            if (name == QLatin1String("time"))
                return readTime(measure);
            if (name == QLatin1String("transpose"))
                return children([&](const QString &n) {
                    if (n != QLatin1String("chromatic"))
                        return skip();
                    if (!readText(&value))
                        return false;
                    if (m_part.measures.size() == 1)
                        if (const double t = value.trimmed().toDouble(); std::isfinite(t))
                            m_part.transpose = static_cast<int>(std::clamp(t, -127.0, 127.0));
                    return true;
                });
            return skip();
        });
    }

    bool readTime(Measure &measure)
    {
        int beats = 0;
        int beatType = 0;
        bool composite = false;
        const bool ok = children([&](const QString &name) {
            QString value;
            if (name == QLatin1String("beats")) {
                if (!readText(&value))
                    return false;
                int sum = 0;
                for (const QString &piece : value.split(QLatin1Char('+')))
                    sum += piece.trimmed().toInt();
                composite = composite || value.contains(QLatin1Char('+'));
                if (beats == 0)
                    beats = sum;
                return true;
            }
            if (name == QLatin1String("beat-type")) {
                if (!readText(&value))
                    return false;
                if (beatType == 0)
                    beatType = value.trimmed().toInt();
                return true;
            }
            return skip();
        });
        if (!ok)
            return false;
        if (composite)
            warnOnce(QStringLiteral("composite time signatures are written as their total"));
        if (beats <= 0 || beats > 64 || beatType <= 0 || beatType > 64)
            return true;
        const TimeSignature time{beats, beatType};
        if (!m_score.time)
            m_score.time = time;
        else if (!(time == m_currentTime))
            measure.time = time;
        m_currentTime = time;
        return true;
    }

    int ticksOf(double duration)
    {
        const double ticks = duration * kTicksPerQuarter / m_divisions;
        if (!std::isfinite(ticks) || ticks <= 0)
            return 0;
        return static_cast<int>(std::lround(std::min(ticks, 1e6)));
    }

    bool readForward(Measure &measure)
    {
        double duration = 0;
        QString voice;
        const bool ok = children([&](const QString &name) {
            QString value;
            if (name == QLatin1String("duration")) {
                if (!readText(&value))
                    return false;
                duration = value.trimmed().toDouble();
                return true;
            }
            if (name == QLatin1String("voice"))
                return readText(&voice);
            return skip();
        });
        if (!ok)
            return false;
        voice = voice.trimmed();
        if (voice.isEmpty())
            voice = QStringLiteral("1");
        if (!m_mainVoice.isEmpty() && voice == m_mainVoice && duration > 0) {
            Note rest;
            rest.rest = true;
            rest.ticks = ticksOf(duration);
            addNote(measure, rest);
        }
        return true;
    }

    bool readNote(Measure &measure)
    {
        RawNote raw;
        const bool ok = children([&](const QString &name) {
            QString value;
            if (name == QLatin1String("grace")) {
                raw.grace = true;
                return skip();
            }
            if (name == QLatin1String("cue")) {
                raw.cue = true;
                return skip();
            }
            if (name == QLatin1String("chord")) {
                raw.chord = true;
                return skip();
            }
            if (name == QLatin1String("rest")) {
                raw.rest = true;
                return skip();
            }
            if (name == QLatin1String("unpitched")) {
                raw.unpitched = true;
                return skip();
            }
            if (name == QLatin1String("pitch"))
                return children([&](const QString &n) {
                    if (!readText(&value))
                        return false;
                    if (n == QLatin1String("step"))
                        raw.pitch.step = stepIndex(value.trimmed());
                    else if (n == QLatin1String("alter"))
                        raw.alter = value.trimmed().toDouble();
                    else if (n == QLatin1String("octave"))
                        raw.pitch.octave = value.trimmed().toInt();
                    raw.pitched = true;
                    return true;
                });
            if (name == QLatin1String("duration")) {
                if (!readText(&value))
                    return false;
                raw.duration = value.trimmed().toDouble();
                return true;
            }
            if (name == QLatin1String("tie")) {
                const auto type = m_xml.attributes().value(QLatin1String("type"));
                (type == QLatin1String("stop") ? raw.tieStop : raw.tieStart) = true;
                return skip();
            }
            if (name == QLatin1String("voice"))
                return readText(&raw.voice);
            if (name == QLatin1String("time-modification"))
                return children([&](const QString &n) {
                    if (n != QLatin1String("actual-notes") && n != QLatin1String("normal-notes"))
                        return skip();
                    if (!readText(&value))
                        return false;
                    (n == QLatin1String("actual-notes") ? raw.actual : raw.normal) = value.trimmed().toInt();
                    return true;
                });
            if (name == QLatin1String("notations"))
                return children([&](const QString &n) {
                    if (n == QLatin1String("tied")) {
                        const auto type = m_xml.attributes().value(QLatin1String("type"));
                        if (type == QLatin1String("stop"))
                            raw.tieStop = true;
                        else if (type == QLatin1String("start"))
                            raw.tieStart = true;
                    } else if (n == QLatin1String("tuplet")) {
                        const auto type = m_xml.attributes().value(QLatin1String("type"));
                        raw.tupletStart = raw.tupletStart || type == QLatin1String("start");
                        raw.tupletStop = raw.tupletStop || type == QLatin1String("stop");
                    } else {
                        leftOut(n);
                    }
                    return skip();
                });
            if (name == QLatin1String("lyric"))
                return readLyric(raw);
            return skip();
        });
        if (!ok)
            return false;
        if (++m_noteCount > kMaxNotes)
            return fail(QStringLiteral("the part has more than %1 notes").arg(kMaxNotes));
        return takeNote(measure, raw);
    }

    bool readLyric(RawNote &raw)
    {
        QString number = m_xml.attributes().value(QLatin1String("number")).toString();
        if (number.isEmpty())
            number = QStringLiteral("1");
        Lyric lyric;
        QString syllabic;
        const bool ok = children([&](const QString &name) {
            QString value;
            if (name == QLatin1String("syllabic"))
                return readText(&syllabic);
            if (name == QLatin1String("text")) {
                if (!readText(&value))
                    return false;
                if (!lyric.text.isEmpty())
                    lyric.text += QLatin1Char(' ');
                lyric.text += value.simplified();
                return true;
            }
            return skip();
        });
        syllabic = syllabic.trimmed();
        lyric.continues = syllabic == QLatin1String("begin") || syllabic == QLatin1String("middle");
        if (ok && !lyric.text.isEmpty())
            raw.lyrics.emplace_back(number, lyric);
        return ok;
    }

    bool takeNote(Measure &measure, const RawNote &raw)
    {
        if (raw.grace) {
            warnOnce(QStringLiteral("grace notes are left out"));
            return true;
        }
        if (raw.cue) {
            warnOnce(QStringLiteral("cue notes are left out"));
            return true;
        }
        QString voice = raw.voice.trimmed();
        if (voice.isEmpty())
            voice = QStringLiteral("1");
        if (m_mainVoice.isEmpty())
            m_mainVoice = voice;
        if (voice != m_mainVoice) {
            warnOnce(
                QStringLiteral("only the first voice of the part is read; the notes of other voices are left out"));
            return true;
        }
        if (raw.chord) {
            warnOnce(QStringLiteral("chords are reduced to their first note"));
            return true;
        }
        Note note;
        note.rest = raw.rest || raw.unpitched || !raw.pitched;
        if (raw.unpitched)
            warnOnce(QStringLiteral("unpitched (percussion) notes are written as rests"));
        int ticks = ticksOf(raw.duration);
        if (raw.actual > 0 && raw.normal > 0 && raw.actual != raw.normal) {
            // Jianpu writes a tuplet at its plain value; only triplets get a bracket.
            ticks = ticks * raw.actual / raw.normal;
            if (raw.actual == 3 && raw.normal == 2)
                note.tuplet = raw.tupletStart  ? TupletMark::Start
                              : raw.tupletStop ? TupletMark::Stop
                                               : TupletMark::Inside;
            else
                warnOnce(QStringLiteral("tuplets other than triplets are written at their plain note values"));
        }
        const int rounded = std::max(6, (ticks + 3) / 6 * 6);
        if (rounded != ticks && ticks > 0) {
            if (ticks < 6)
                warnOnce(QStringLiteral("notes shorter than a sixty-fourth are written as sixty-fourths"));
            else
                warnOnce(QStringLiteral("note lengths that are no multiple of a sixty-fourth are rounded"));
        }
        if (ticks <= 0)
            return true; // a note of no length
        note.ticks = rounded;
        if (!note.rest) {
            if (raw.pitch.step < 0)
                return fail(QStringLiteral("a note has no valid pitch step"));
            if (raw.pitch.octave < 0 || raw.pitch.octave > 9 || !(std::abs(raw.alter) <= 3))
                return fail(QStringLiteral("a note's pitch is out of range (octave %1, alteration %2)")
                                .arg(raw.pitch.octave)
                                .arg(raw.alter));
            StaffPitch pitch = raw.pitch;
            pitch.alter = static_cast<int>(std::lround(raw.alter));
            if (std::abs(raw.alter - pitch.alter) > 1e-6)
                warnOnce(QStringLiteral("microtones are rounded to the nearest semitone"));
            note.pitch = toJianpu(m_currentKey, pitch);
            if (note.pitch.octave < -3 || note.pitch.octave > 3) {
                warnOnce(QStringLiteral("notes more than three octaves from the middle are moved into reach"));
                note.pitch.octave = std::clamp(note.pitch.octave, -3, 3);
            }
            note.tieStart = raw.tieStart;
            // A tie continues the note before it only when that note has the same pitch.
            const Note *last = lastNote();
            if (raw.tieStop && last && !last->rest && last->tieStart && last->pitch == note.pitch)
                note.tieStop = true;
        }
        std::vector<std::optional<Lyric>> lyrics;
        for (const auto &[number, lyric] : raw.lyrics) {
            qsizetype verse = m_verses.indexOf(number);
            if (verse < 0) {
                m_verses << number;
                verse = m_verses.size() - 1;
            }
            if (lyrics.size() <= static_cast<size_t>(verse))
                lyrics.resize(static_cast<size_t>(verse) + 1);
            lyrics[static_cast<size_t>(verse)] = lyric;
        }
        note.lyrics = std::move(lyrics);
        addNote(measure, note);
        return true;
    }

    void addNote(Measure &measure, Note note)
    {
        if (m_pendingTempo > 0 || (m_metronomeTempo > 0 && !m_tempoSet)) {
            note.tempo = m_pendingTempo > 0 ? m_pendingTempo : m_metronomeTempo;
            m_pendingTempo = 0;
            m_tempoSet = true;
        }
        if (Note *last = lastNote(); last && last->tieStart && !note.tieStop)
            last->tieStart = false; // a tie to nothing
        measure.notes.push_back(std::move(note));
        m_last = std::make_pair(m_part.measures.size() - 1, measure.notes.size() - 1);
    }

    Note *lastNote() { return m_last ? &m_part.measures[m_last->first].notes[m_last->second] : nullptr; }

    void finishHeader()
    {
        // Tuplet marks: runs of triplet notes become start .. stop.
        for (Part &part : m_score.parts)
            for (Measure &measure : part.measures) {
                std::vector<Note> &notes = measure.notes;
                // Where the file does not mark a bracket's ends, a run of
                // triplet notes is one bracket.
                for (size_t i = 0; i < notes.size(); ++i) {
                    if (notes[i].tuplet != TupletMark::Inside)
                        continue;
                    const bool before
                        = i > 0 && notes[i - 1].tuplet != TupletMark::None && notes[i - 1].tuplet != TupletMark::Stop;
                    const bool after = i + 1 < notes.size() && notes[i + 1].tuplet != TupletMark::None
                                       && notes[i + 1].tuplet != TupletMark::Start;
                    if (!before)
                        notes[i].tuplet = TupletMark::Start;
                    else if (!after)
                        notes[i].tuplet = TupletMark::Stop;
                }
            }
        const auto credit = [&](const char *type) {
            return m_credits.count(QLatin1String(type)) ? m_credits.find(QLatin1String(type))->second : QString();
        };
        m_score.title = m_workTitle.simplified();
        if (m_score.title.isEmpty())
            m_score.title = m_movementTitle.simplified();
        if (m_score.title.isEmpty())
            m_score.title = credit("title");
        m_score.subtitle = credit("subtitle");
        if (m_score.subtitle.isEmpty() && !m_workTitle.trimmed().isEmpty()
            && m_movementTitle.simplified() != m_score.title)
            m_score.subtitle = m_movementTitle.simplified();
        if (m_score.composer.isEmpty())
            m_score.composer = credit("composer");
        if (m_score.lyricist.isEmpty())
            m_score.lyricist = credit("lyricist");
    }

    QXmlStreamReader m_xml;
    int m_wantedPart;
    int m_depth = 0;
    QString m_error;
    Score m_score;
    Part m_part;
    QStringList m_partIds;
    QString m_partId;
    bool m_partRead = false;
    bool m_midiRead = false;
    QString m_workTitle;
    QString m_movementTitle;
    std::multimap<QString, QString> m_credits;
    double m_divisions = 1;
    bool m_keySeen = false;
    Key m_currentKey;
    TimeSignature m_currentTime;
    QString m_mainVoice;
    std::optional<std::pair<size_t, size_t>> m_last; // the last note read: measure, index
    int m_pendingTempo = 0;
    int m_metronomeTempo = 0;
    bool m_tempoSet = false;
    int m_noteCount = 0;
    QStringList m_verses;
};

} // namespace

bool isMusicXmlFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("musicxml") || suffix == QLatin1String("mxl") || suffix == QLatin1String("xml");
}

bool readMusicXml(const QByteArray &bytes, int part, Score *score, QString *error)
{
    if (bytes.size() > kMaxMusicXmlBytes) {
        *error = QStringLiteral("the file is larger than %1 MB").arg(kMaxMusicXmlBytes >> 20);
        return false;
    }
    if (part < 1) {
        *error = QStringLiteral("parts are counted from 1");
        return false;
    }
    if (bytes.trimmed().isEmpty()) {
        *error = QStringLiteral("the file is empty");
        return false;
    }
    if (MxlContainer::looksLikeZip(bytes)) {
        QByteArray document;
        if (!MxlContainer::unpack(bytes, &document, error))
            return false;
        return Parser(document, part).parse(score, error);
    }
    return Parser(bytes, part).parse(score, error);
}

bool importMusicXml(const QString &path, int part, CMelontaDoc &document, QString *error, QStringList *warnings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxMusicXmlBytes) {
        *error = QStringLiteral("\"%1\" is larger than %2 MB and is not read").arg(path).arg(kMaxMusicXmlBytes >> 20);
        return false;
    }
    const QByteArray bytes = file.read(kMaxMusicXmlBytes + 1);
    Score score;
    QString why;
    if (!readMusicXml(bytes, part, &score, &why)) {
        *error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, why);
        return false;
    }
    QStringList written;
    writeJianpu(score, document, &written);
    if (warnings)
        *warnings = score.warnings + written;
    return true;
}

} // namespace melonta::exchange
