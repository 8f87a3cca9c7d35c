#pragma once
// Scores typed key by key through the installed keyboard map (as a user
// types them), the schema check of exported MusicXML, and the comparisons a
// round trip is judged by.

#include "app/ProgramServices.h"
#include "document/LogFont.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "exchange/ExchangeScore.h"
#include "exchange/JianpuGlyphs.h"
#include "exchange/JianpuReading.h"
#include "midi/ScoreToMidi.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures for QString comparisons.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace melonta::testing {

inline QString sharedDir() { return QStringLiteral(MELONTA_SHARED_DIR); }
inline QString schemaFile() { return QDir(sharedDir()).filePath(QStringLiteral("musicxml-4.0/musicxml.xsd")); }
inline QString sampleFile(const QString &name)
{
    return QDir(sharedDir()).filePath(QStringLiteral("musicxml-samples/") + name);
}

// The program's glyph tables, keyboard map and fonts, once per test program.
class ExchangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!s_services)
            s_services = std::make_unique<ProgramServices>(ProgramServices::Mode::Batch);
    }
    static inline std::unique_ptr<ProgramServices> s_services;
};

// Types a score: `keys` are typed in duration mode `mode` (0 quarter ..
// 4 sixty-fourth); "\r" ends a row; a text row is typed with typeText.
class Typist {
public:
    explicit Typist(CMelontaDoc &doc)
        : m_doc(doc)
    {
    }

    Typist &keyLine(const QString &line)
    {
        ScorePart part = ScorePart::create(PartKind::Text);
        part.text = line;
        part.fitToText(Box{60, 30, 0, 0});
        m_doc.parts().add(part);
        m_doc.parts().clearSelection();
        return *this;
    }

    Typist &type(int mode, const QString &keys)
    {
        const LogFont font = LogFont::notationDefault();
        for (QChar key : keys) {
            const uint32_t code
                = key == QLatin1Char('\r') ? 13u : TextServices::keyboardMaps().entry(mode, key.unicode());
            EXPECT_NE(code, 0u) << "no glyph for key " << key.toLatin1() << " in mode " << mode;
            if (code != 0)
                m_doc.text().insertCode(code, &font, 0);
        }
        m_doc.text().relayout();
        return *this;
    }

    // A glyph the keyboard does not type (three octave dots, say).
    Typist &glyph(uint32_t code)
    {
        const LogFont font = LogFont::notationDefault();
        m_doc.text().insertCode(code, &font, 0);
        return *this;
    }

    Typist &typeText(const QString &row)
    {
        const LogFont font = TextServices::settings().currentTextFont();
        for (QChar c : row)
            m_doc.text().insertCode(c.unicode(), &font, 0);
        m_doc.text().insertCode(13, &font, 0);
        m_doc.text().relayout();
        return *this;
    }

private:
    CMelontaDoc &m_doc;
};

struct Validation {
    bool ran = false;
    bool valid = false;
    QString output;
};

// xmllint against the MusicXML 4.0 schema, offline (the catalog maps the
// schema's imports to the local copies).
inline Validation validateMusicXml(const QString &file)
{
    Validation v;
    const QString xmllint = QStringLiteral(MELONTA_XMLLINT);
    if (xmllint.isEmpty() || !QFile::exists(schemaFile()))
        return v;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"),
               QDir(sharedDir()).filePath(QStringLiteral("musicxml-4.0/catalog.xml")));
    process.setProcessEnvironment(env);
    process.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                            schemaFile(), file});
    if (!process.waitForFinished(60000))
        return v;
    v.ran = true;
    v.valid = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    v.output = QString::fromUtf8(process.readAllStandardError());
    return v;
}

#define SKIP_WITHOUT_SCHEMA()                                                                                          \
    do {                                                                                                               \
        if (QString(MELONTA_XMLLINT).isEmpty() || !QFile::exists(schemaFile()))                                        \
            GTEST_SKIP() << "xmllint or the MusicXML schema in " << sharedDir().toStdString() << " is missing";        \
    } while (false)

// The schedule as the player performs it: every channel's (time, kind,
// value) without the cell numbers, which depend on how the rows are laid
// out, and without the length and extension marks (kinds 8 and 9), which
// the player does not perform and which depend on how a length is spelt
// ("1 -" or "1" "-" in eighths, say).
inline std::vector<std::vector<std::tuple<uint32_t, int, int32_t>>> performed(CMelontaDoc &doc)
{
    const MidiSchedule schedule
        = ScoreToMidi::buildSchedule(doc, ScoreToMidi::allCells(doc.text()), TextServices::glyphs());
    std::vector<std::vector<std::tuple<uint32_t, int, int32_t>>> out;
    for (const auto &list : schedule.channels) {
        auto &channel = out.emplace_back();
        for (const TimedEvent &e : list)
            if (e.kind != MidiKind::Length && e.kind != MidiKind::Extension)
                channel.emplace_back(e.time, e.kind, e.value);
    }
    return out;
}

// The notes of a score part by part, measure by measure, as text, so a
// failing comparison shows where the scores part.
inline QString describe(const exchange::Score &score)
{
    QString out;
    for (const exchange::Part &part : score.parts) {
        out += QStringLiteral("part ch%1:\n").arg(part.channel);
        for (size_t m = 0; m < part.measures.size(); ++m) {
            const exchange::Measure &measure = part.measures[m];
            out += QStringLiteral(" |%1").arg(measure.repeatForward ? ":" : "");
            for (const exchange::Note &n : measure.notes) {
                out += QLatin1Char(' ');
                if (n.tieStop)
                    out += QLatin1Char('~');
                if (n.rest)
                    out += QStringLiteral("0");
                else
                    out += QStringLiteral("%1%2o%3")
                               .arg(n.pitch.accidental > 0 ? QString(n.pitch.accidental, QLatin1Char('#'))
                                                           : QString(-n.pitch.accidental, QLatin1Char('b')))
                               .arg(n.pitch.degree)
                               .arg(n.pitch.octave);
                out += QStringLiteral("/%1").arg(n.ticks);
                for (const auto &l : n.lyrics)
                    out += QStringLiteral("[%1]").arg(l ? l->text + (l->continues ? "-" : "") : QString());
            }
            out += QStringLiteral(" %1%2\n")
                       .arg(measure.repeatBackward ? ":|" : "")
                       .arg(static_cast<int>(measure.endBar));
        }
    }
    return out;
}

} // namespace melonta::testing
