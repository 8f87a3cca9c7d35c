// The playback formats of the command line: --dump-schedule with and without
// a cell range, --export to .mid and .wav, and unreadable input or misplaced
// options refused with one message and no file left behind.
#include "FakeTextServices.h"

#include "document/ScoreText.h"
#include "output/HeadlessCommand.h"
#include "score/CMelontaDoc.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

class HeadlessPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Glyph 0x9001 + i is the degree i + 1 as a quarter note.
        for (int i = 0; i < 7; ++i)
            services.glyphs.descriptors[static_cast<uint16_t>(0x9001 + i)] = QStringLiteral("%1A0").arg(i + 1);
        input = dir.filePath(QStringLiteral("in.mlo"));
        CMelontaDoc doc;
        const LogFont font = LogFont::notationDefault();
        for (uint16_t code : {0x9001, 0x9003, 0x9005})
            doc.text().insertCode(code, &font, 0);
        doc.text().relayout();
        ASSERT_TRUE(doc.saveDocument(input));
    }

    int run(const QStringList &args, QByteArray *out = nullptr, QString *error = nullptr)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString message;
        const int code = runHeadlessCommand(args, buffer, &message);
        if (out)
            *out = buffer.data();
        if (error)
            *error = message;
        return code;
    }

    // (time, key) of channel 0's note ons.
    static std::vector<std::pair<int, int>> noteOns(const QByteArray &json)
    {
        std::vector<std::pair<int, int>> out;
        const QJsonArray list
            = QJsonDocument::fromJson(json).object()[QStringLiteral("channels")].toArray()[0].toArray();
        for (const QJsonValue &e : list)
            if (e.toArray()[1].toInt() == 1)
                out.emplace_back(e.toArray()[0].toInt(), e.toArray()[2].toInt());
        return out;
    }

    FakeTextServices services;
    QTemporaryDir dir;
    QString input;
};

TEST_F(HeadlessPlayback, dumpScheduleOfTheWholeScoreAndOfARange)
{
    QByteArray out;
    ASSERT_EQ(run({QStringLiteral("--dump-schedule"), input}, &out), HeadlessExit::Ok);
    EXPECT_EQ(noteOns(out), (std::vector<std::pair<int, int>>{{0, 73}, {5000, 77}, {10000, 80}}));
    EXPECT_EQ(QJsonDocument::fromJson(out).object()[QStringLiteral("total")].toInt(), 15000);

    ASSERT_EQ(run({QStringLiteral("--dump-schedule"), input, QStringLiteral("--from"), QStringLiteral("1"),
                   QStringLiteral("--to"), QStringLiteral("1")},
                  &out),
              HeadlessExit::Ok);
    EXPECT_EQ(noteOns(out), (std::vector<std::pair<int, int>>{{0, 77}}));
    ASSERT_EQ(run({QStringLiteral("--dump-schedule"), input, QStringLiteral("--from"), QStringLiteral("2")}, &out),
              HeadlessExit::Ok);
    EXPECT_EQ(noteOns(out), (std::vector<std::pair<int, int>>{{0, 80}}));
}

TEST_F(HeadlessPlayback, exportsMidiAndAudio)
{
    const QString mid = dir.filePath(QStringLiteral("out.mid"));
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    QString error;
    ASSERT_EQ(run({QStringLiteral("--export"), mid, input}, nullptr, &error), HeadlessExit::Ok) << error.toStdString();
    QFile midi(mid);
    ASSERT_TRUE(midi.open(QIODevice::ReadOnly));
    EXPECT_EQ(midi.read(4), QByteArray("MThd"));

    if (run({QStringLiteral("--export"), wav, input}, nullptr, &error) != HeadlessExit::Ok)
        GTEST_SKIP() << "no synthesiser: " << error.toStdString();
    QFile audio(wav);
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    const QByteArray header = audio.read(44);
    EXPECT_EQ(header.left(4), QByteArray("RIFF"));
    // Three quarter notes at tempo 120 and the release of the last.
    const double seconds = static_cast<double>(audio.size() - 44) / (44100.0 * 4);
    EXPECT_GE(seconds, 1.5);
    EXPECT_LE(seconds, 4.5);
}

TEST_F(HeadlessPlayback, refusesUnreadableInputAndMisplacedOptionsWithoutLeavingFiles)
{
    QFile bad(dir.filePath(QStringLiteral("bad.mlo")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a score");
    bad.close();
    QString error;
    for (const char *name : {"x.mid", "x.wav"}) {
        const QString out = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(run({QStringLiteral("--export"), out, bad.fileName()}, nullptr, &error), HeadlessExit::Failed);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(run({QStringLiteral("--dump-schedule"), bad.fileName()}, nullptr, &error), HeadlessExit::Failed);
    EXPECT_EQ(run({QStringLiteral("--dump"), input, QStringLiteral("--from"), QStringLiteral("1")}, nullptr, &error),
              HeadlessExit::Unavailable);
    EXPECT_TRUE(error.contains(QStringLiteral("--dump-schedule"))) << error.toStdString();
    EXPECT_EQ(
        run({QStringLiteral("--dump-schedule"), input, QStringLiteral("--to"), QStringLiteral("-2")}, nullptr, &error),
        HeadlessExit::Unavailable);
    EXPECT_TRUE(parseCommandLine(QStringList{QStringLiteral("--dump-schedule"), input}).kind
                == CommandLine::Kind::Headless);
    EXPECT_TRUE(usageText().contains(QStringLiteral("--dump-schedule")));
    EXPECT_TRUE(usageText().contains(QStringLiteral(".wav")));
}

} // namespace
