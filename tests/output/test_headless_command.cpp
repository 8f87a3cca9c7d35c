// The command line without a window: dump and export of a score file, and
// one clear line with a non-zero code for every kind of failure.
#include "output/HeadlessCommand.h"

#include "document/ScoreText.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreJson.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

class Headless : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString input;

    void SetUp() override
    {
        input = dir.filePath(QStringLiteral("in.mlo"));
        CMelontaDoc doc;
        for (uint32_t code : {0x4E01u, 0x4E02u, 13u, 0x4E03u})
            doc.text().typeCode(code, nullptr, 0);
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

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(Headless, dumpPrintsTheDocumentAsJson)
{
    QByteArray out;
    ASSERT_EQ(run({QStringLiteral("--dump"), input}, &out), 0);
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(root["version"].toInt(), 20160601);
    EXPECT_EQ(root["text"].toObject()["cells"].toArray().size(), 5);

    // --export to .json writes the same text to the file.
    ASSERT_EQ(run({QStringLiteral("--export"), path("out.json"), input}), 0);
    EXPECT_EQ(readFile(path("out.json")), out);
}

TEST_F(Headless, exportToMloReadsAndSavesAgain)
{
    ASSERT_EQ(run({QStringLiteral("--export"), path("copy.mlo"), input}), 0);
    CMelontaDoc a, b;
    ASSERT_TRUE(a.openDocument(input));
    ASSERT_TRUE(b.openDocument(path("copy.mlo")));
    EXPECT_EQ(a.recordBytes(ArchiveOwner::Document), b.recordBytes(ArchiveOwner::Document));
}

TEST_F(Headless, exportToPngDrawsAllPagesAtTheZoom)
{
    ASSERT_EQ(run({QStringLiteral("--export"), path("p.png"), input}), 0);
    EXPECT_EQ(QImage(path("p.png")).size(), QSize(840, 1188));
    ASSERT_EQ(run({QStringLiteral("--export"), path("z.png"), input, QStringLiteral("--zoom"), QStringLiteral("1.5")}), 0);
    EXPECT_EQ(QImage(path("z.png")).size(), QSize(1260, 1782));
}

TEST_F(Headless, failuresGiveOneLineAndANonZeroCode)
{
    QFile bad(path("bad.mlo"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("\x10\x00\x00\x00garbage", 11));
    bad.close();

    struct Case { QStringList args; int code; const char *says; };
    const Case cases[] = {
        {{}, 2, "usage"},
        {{QStringLiteral("--dump")}, 2, "needs 1 argument"},
        {{QStringLiteral("--export"), path("x.json")}, 2, "needs 2 arguments"},
        {{QStringLiteral("--dump"), input, QStringLiteral("--frobnicate")}, 2, "unknown argument"},
        {{QStringLiteral("--export"), path("x.pdf"), input}, 2, "not available yet"},
        {{QStringLiteral("--export"), path("noext"), input}, 2, "extension"},
        {{QStringLiteral("--export"), path("x.png"), input, QStringLiteral("--zoom"), QStringLiteral("0")}, 2, "--zoom"},
        {{QStringLiteral("--dump"), path("missing.mlo")}, 1, "无法读取"},
        {{QStringLiteral("--dump"), path("bad.mlo")}, 1, "不是有效的简谱文件"},
        {{QStringLiteral("--export"), path("never.json"), path("bad.mlo")}, 1, "不是有效的简谱文件"},
        {{QStringLiteral("--export"), path("no-such-dir/x.json"), input}, 1, "cannot write"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QByteArray out;
        QString error;
        EXPECT_EQ(run(c.args, &out, &error), c.code);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path("never.json")));
}
