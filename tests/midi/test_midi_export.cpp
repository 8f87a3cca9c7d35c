// Writing the schedule out: the Standard MIDI File's tracks, tempo and note
// pairs, audio rendered offline at the note's pitch, the JSON dump of a
// range, and no file left behind when writing fails.
#include "ConversionFixture.h"

#include "midi/FluidSynthOutput.h"
#include "midi/MidiExport.h"
#include "score/CMelontaDoc.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace melonta;
using namespace melonta::testing;

namespace {

uint32_t bigEndian(const QByteArray &b, qsizetype at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

uint32_t readVariableLength(const QByteArray &b, qsizetype &at)
{
    uint32_t v = 0;
    uint8_t c;
    do {
        c = static_cast<uint8_t>(b[at++]);
        v = v << 7 | (c & 0x7F);
    } while (c & 0x80);
    return v;
}

// (absolute tick, status, data1) of a track's channel messages and tempo metas.
struct TrackEvent {
    uint32_t tick;
    int status;
    uint32_t value;
    friend bool operator==(const TrackEvent &, const TrackEvent &) = default;
};

std::vector<std::vector<TrackEvent>> parseTracks(const QByteArray &smf)
{
    std::vector<std::vector<TrackEvent>> tracks;
    qsizetype at = 14;
    while (at + 8 <= smf.size()) {
        EXPECT_EQ(smf.mid(at, 4), QByteArray("MTrk"));
        const qsizetype end = at + 8 + bigEndian(smf, at + 4, 4);
        at += 8;
        std::vector<TrackEvent> events;
        uint32_t tick = 0;
        while (at < end) {
            tick += readVariableLength(smf, at);
            const int status = static_cast<uint8_t>(smf[at++]);
            if (status == 0xFF) {
                const int type = static_cast<uint8_t>(smf[at++]);
                const uint32_t length = readVariableLength(smf, at);
                if (type == 0x51)
                    events.push_back({tick, 0xFF51, bigEndian(smf, at, 3)});
                at += length;
            } else if ((status & 0xF0) == 0xC0) {
                events.push_back({tick, status, static_cast<uint8_t>(smf[at++])});
            } else {
                events.push_back({tick, status, static_cast<uint8_t>(smf[at])});
                at += 2;
            }
        }
        tracks.push_back(events);
    }
    return tracks;
}

TEST(MidiExport, standardMidiFileHasATempoTrackAndOneTrackPerPlayingChannel)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("101"), QStringLiteral("#00"), QStringLiteral("501"), QStringLiteral("000")});
    const int last = f.addCell(QStringLiteral("100"));
    f.text.cell(last).tempo = 60;
    f.text.cell(last).channel = 1;
    f.text.cell(last).transpose = 12;
    const QByteArray smf = MidiExport::standardMidiFile(f.build());

    ASSERT_EQ(smf.left(4), QByteArray("MThd"));
    EXPECT_EQ(bigEndian(smf, 8, 2), 1u); // format 1
    EXPECT_EQ(bigEndian(smf, 10, 2), 3u); // tempo track, channels 0 and 1
    EXPECT_EQ(bigEndian(smf, 12, 2), 96u);
    const auto tracks = parseTracks(smf);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0], (std::vector<TrackEvent>{{0, 0xFF51, 500000}}));
    // Channel 0: eighth "1", then the sharpened "5" without silencing the
    // "1" first, both silenced by the rest, which lasts a quarter.
    EXPECT_EQ(tracks[1],
              (std::vector<TrackEvent>{
                  {0, 0xC0, 0}, {0, 0xB0, 7}, {0, 0x90, 61}, {48, 0x90, 69}, {96, 0x80, 61}, {96, 0x80, 69}}));
    // Channel 1 at tempo 60 from the start: one quarter there lasts a second,
    // which is two quarters on the file's tempo line.
    EXPECT_EQ(tracks[2], (std::vector<TrackEvent>{{0, 0xC1, 0}, {0, 0xB1, 7}, {0, 0x91, 73}, {192, 0x81, 73}}));
}

TEST(MidiExport, tempoChangesOfTheFirstChannelGoToTheTempoTrack)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("100"), QStringLiteral("100")});
    f.text.cell(1).tempo = 80;
    const auto tracks = parseTracks(MidiExport::standardMidiFile(f.build()));
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0], (std::vector<TrackEvent>{{0, 0xFF51, 500000}, {96, 0xFF51, 750000}}));
    EXPECT_EQ(tracks[1].back(), (TrackEvent{192, 0x80, 61}));
}

// Strength of one frequency in the samples (Goertzel).
double power(const std::vector<int16_t> &mono, double frequency)
{
    const double w = 2.0 * std::numbers::pi * frequency / FluidSynthOutput::kSampleRate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (const int16_t x : mono) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(MidiExport, audioOfOneQuarterNoteLastsHalfASecondPlusReleaseAtItsPitch)
{
    QString error;
    auto synth = FluidSynthOutput::open(FluidSynthOutput::Mode::Offline, QString(), &error);
    if (!synth)
        GTEST_SKIP() << "no synthesiser: " << error.toStdString();
    ConversionFixture f;
    const int cell = f.addCell(QStringLiteral("6A0")); // key 82, about 932 Hz
    f.text.cell(cell).program = 73; // flute: a clean fundamental
    std::vector<int16_t> mono;
    ASSERT_TRUE(MidiExport::renderAudio(f.build(), *synth, [&](const int16_t *s, int n) {
        for (int i = 0; i < n; ++i)
            mono.push_back(static_cast<int16_t>((s[2 * i] + s[2 * i + 1]) / 2));
        return true;
    }));
    const double seconds = static_cast<double>(mono.size()) / FluidSynthOutput::kSampleRate;
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 2.5);
    // The loudest semitone between two octaves below and above is the note's.
    const std::vector<int16_t> body(mono.begin() + 2000, mono.begin() + 20000);
    int loudest = 0;
    double best = -1;
    for (int key = 58; key <= 106; ++key) {
        const double p = power(body, 440.0 * std::pow(2.0, (key - 69) / 12.0));
        if (p > best) {
            best = p;
            loudest = key;
        }
    }
    EXPECT_EQ(loudest, 82);
}

TEST(MidiExport, waveHeaderDescribesSixteenBitStereoAt44100)
{
    const QByteArray h = MidiExport::waveHeader(1000);
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.left(4), QByteArray("RIFF"));
    EXPECT_EQ(h.mid(8, 8), QByteArray("WAVEfmt "));
    const auto le = [&](int at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(h[at + i]);
        return v;
    };
    EXPECT_EQ(le(22, 2), 2u);
    EXPECT_EQ(le(24, 4), 44100u);
    EXPECT_EQ(le(34, 2), 16u);
    EXPECT_EQ(le(40, 4), 4000u);
    EXPECT_EQ(le(4, 4), 4036u);
}

class DocumentExport : public ::testing::Test {
protected:
    DocumentExport()
    {
        LogFont font = LogFont::notationDefault();
        for (int i = 0; i < 3; ++i) {
            const auto glyph = static_cast<uint16_t>(0x9001 + i);
            services.glyphs.descriptors[glyph] = QStringLiteral("%1%2").arg(i + 1).arg(QStringLiteral("00"));
            document.text().insertCode(glyph, &font, 0);
        }
    }
    FakeTextServices services;
    CMelontaDoc document;
    QTemporaryDir dir;
};

TEST_F(DocumentExport, dumpScheduleOfARangeStartsAtZero)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    ASSERT_TRUE(MidiExport::dumpSchedule(document, 1, 1, out, &error)) << error.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(out.data()).object();
    EXPECT_EQ(json.value(QStringLiteral("total")).toInt(), 5000);
    const QJsonArray first = json.value(QStringLiteral("channels")).toArray()[0].toArray();
    EXPECT_EQ(first[2].toArray(), (QJsonArray{0, 1, 63, 1}));
}

TEST_F(DocumentExport, midiFileIsWrittenAndAFailedWriteLeavesNoFile)
{
    QString error;
    const QString path = dir.filePath(QStringLiteral("out.mid"));
    ASSERT_TRUE(MidiExport::exportFile(document, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("MThd"));

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.mid"));
    EXPECT_FALSE(MidiExport::exportFile(document, missing, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot write"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
