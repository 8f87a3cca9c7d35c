// Files that are not what they claim or change under the editor: a huge
// file is refused from its size without being read; a score deleted or
// replaced on disk while open is written back whole by the next save, and
// a path that has become a folder makes the save fail and keeps the score
// modified and the folder untouched.
#include "FakeTextServices.h"
#include "ScoreTestHelpers.h"
#include "TestFiles.h"

#include "score/ScoreSaver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace melonta;
using namespace melonta::testing;

namespace {

// Bytes this process has read through system calls so far.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

class HostileFiles : public ::testing::Test {
protected:
    FakeTextServices services;
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

TEST_F(HostileFiles, aGigabyteFileIsRefusedWithoutBeingRead)
{
    QFile huge(file("huge.mlo"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(1) << 30)); // sparse: no disk space taken
    huge.close();

    CMelontaDoc doc;
    fillDocument(doc);
    const QByteArray before = doc.recordBytes(ArchiveOwner::Document);
    const qint64 readBefore = bytesReadSoFar();
    const FileResult r = doc.openDocument(file("huge.mlo"));
    const qint64 readAfter = bytesReadSoFar();

    EXPECT_FALSE(r);
    EXPECT_TRUE(r.message.contains(QStringLiteral("huge.mlo"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("1024 MB"))) << r.message.toStdString();
    EXPECT_EQ(doc.recordBytes(ArchiveOwner::Document), before);
    if (readBefore >= 0 && readAfter >= 0)
        EXPECT_LT(readAfter - readBefore, 1 << 20) << "the file was read";
}

TEST_F(HostileFiles, aScoreDeletedOrReplacedOnDiskIsWrittenBackWholeByTheNextSave)
{
    const std::function<void(const QString &)> changes[] = {
        [](const QString &path) { QFile::remove(path); },
        [](const QString &path) {
            CMelontaDoc other;
            other.text().insertCode(0x9003, nullptr, 0);
            ASSERT_TRUE(other.saveDocument(path));
        },
    };
    for (const auto &change : changes) {
        CMelontaDoc doc;
        fillDocument(doc);
        const QString path = file("song.mlo");
        ASSERT_TRUE(doc.saveDocument(path));
        change(path);
        doc.text().insertCode(0x9001, nullptr, 0);
        doc.setModified(true);
        ScoreSaver saver(doc);
        ASSERT_TRUE(saver.save(path));
        saver.waitForDone();
        EXPECT_FALSE(doc.isModified());
        QByteArray onDisk;
        ASSERT_TRUE(ScoreFile::read(path, &onDisk));
        EXPECT_EQ(onDisk, doc.recordBytes(ArchiveOwner::Document));
    }
}

TEST_F(HostileFiles, aPathThatBecameAFolderFailsTheSaveAndKeepsTheScoreModified)
{
    CMelontaDoc doc;
    fillDocument(doc);
    const QString path = file("song.mlo");
    ASSERT_TRUE(doc.saveDocument(path));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("song.mlo")));
    QFile inside(path + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("keep");
    inside.close();
    doc.setModified(true);

    ScoreSaver saver(doc);
    std::vector<FileResult> results;
    QObject::connect(&saver, &ScoreSaver::saved,
                     [&results](const QString &, bool, const FileResult &r) { results.push_back(r); });
    saver.save(path);
    saver.waitForDone();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results.at(0).ok);
    EXPECT_TRUE(results.at(0).message.contains(QStringLiteral("song.mlo"))) << results.at(0).message.toStdString();
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(readFile(path + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

} // namespace
