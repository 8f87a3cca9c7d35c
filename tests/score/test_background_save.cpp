// Saving in the background: the file written equals a plain save, saves run
// in the order asked, edits made while a save runs keep the score modified,
// and a save that fails on the worker (the disk full, a folder that cannot
// be written) leaves the previous file as it was and the score modified.
#include "FakeTextServices.h"
#include "ScoreTestHelpers.h"
#include "TestFiles.h"

#include "score/ScoreSaver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace melonta;
using namespace melonta::testing;

namespace {

// The results a saver reports, in order.
struct Reported {
    explicit Reported(ScoreSaver &saver)
    {
        QObject::connect(&saver, &ScoreSaver::saved,
                         [this](const QString &, bool, const FileResult &result) { results.push_back(result); });
    }
    std::vector<FileResult> results;
};

class BackgroundSave : public ::testing::Test {
protected:
    FakeTextServices services;
    QTemporaryDir dir;

    QString file(const QString &name) const { return dir.filePath(name); }

    // A document large enough that its save takes a noticeable moment.
    static void fillLarge(CMelontaDoc &doc)
    {
        fillDocument(doc);
        for (int i = 0; i < 3000; ++i)
            doc.text().insertCode(0x4E00 + static_cast<uint32_t>(i % 500), nullptr, static_cast<uint32_t>(i));
        doc.setModified(true);
    }
};

TEST_F(BackgroundSave, writesWhatAPlainSaveWritesAndMarksTheScoreSaved)
{
    CMelontaDoc doc;
    fillLarge(doc);
    ASSERT_TRUE(doc.saveDocument(file("plain.mlo")));
    doc.setModified(true);

    ScoreSaver saver(doc);
    Reported spy(saver);
    saver.save(file("background.mlo"));
    // The score counts as saved as soon as its record has been taken.
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.path(), file("background.mlo"));
    EXPECT_TRUE(saver.isBusy());
    saver.waitForDone();

    EXPECT_FALSE(saver.isBusy());
    ASSERT_EQ(spy.results.size(), 1u);
    EXPECT_TRUE(spy.results.at(0).ok);
    EXPECT_EQ(readFile(file("background.mlo")), readFile(file("plain.mlo")));
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("background.mlo"), QStringLiteral("plain.mlo")}));
}

TEST_F(BackgroundSave, editsWhileSavingKeepTheScoreModifiedAndTheFileHoldsTheTakenRecord)
{
    CMelontaDoc doc;
    fillLarge(doc);
    const QByteArray taken = doc.recordBytes(ArchiveOwner::Document);
    ScoreSaver saver(doc);
    saver.save(file("s.mlo"));
    doc.text().insertCode(0x9001, nullptr, 0);
    doc.setModified(true);
    saver.waitForDone();

    EXPECT_TRUE(doc.isModified());
    QByteArray onDisk;
    ASSERT_TRUE(ScoreFile::read(file("s.mlo"), &onDisk));
    EXPECT_EQ(onDisk, taken);
}

TEST_F(BackgroundSave, aSecondSaveFollowsTheFirst)
{
    CMelontaDoc doc;
    fillLarge(doc);
    ScoreSaver saver(doc);
    Reported spy(saver);
    saver.save(file("s.mlo"));
    doc.text().insertCode(0x9002, nullptr, 0);
    doc.setModified(true);
    const QByteArray second = doc.recordBytes(ArchiveOwner::Document);
    saver.save(file("s.mlo"));
    saver.waitForDone();

    ASSERT_EQ(spy.results.size(), 2u);
    QByteArray onDisk;
    ASSERT_TRUE(ScoreFile::read(file("s.mlo"), &onDisk));
    EXPECT_EQ(onDisk, second) << "the later record is the one on disk";
    EXPECT_FALSE(doc.isModified());
}

TEST_F(BackgroundSave, aCopyLeavesTheDocumentsPathAndModifiedFlagAlone)
{
    CMelontaDoc doc;
    fillLarge(doc);
    ASSERT_TRUE(doc.saveDocument(file("own.mlo")));
    doc.setModified(true);
    ScoreSaver saver(doc);
    saver.saveCopy(file("copy.mlo"), file("copy.note"), QByteArray("note"));
    saver.waitForDone();
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.path(), file("own.mlo"));
    EXPECT_EQ(readFile(file("copy.note")), QByteArray("note"));
    QByteArray record;
    ASSERT_TRUE(ScoreFile::read(file("copy.mlo"), &record));
    EXPECT_EQ(record, doc.recordBytes(ArchiveOwner::Document));
}

// Each case makes writing `target` fail on the worker and undoes that after.
struct FailingSave {
    const char *name;
    bool needsNonRoot;
    std::function<void(const QString &folder)> before;
    std::function<void(const QString &folder)> after;
};

rlimit g_savedLimit{};
void (*g_savedHandler)(int) = nullptr;

TEST_F(BackgroundSave, aFailedSaveKeepsThePreviousFileAndTheScoreModified)
{
    const FailingSave cases[] = {
        {"disk full (file-size limit)", false,
         [](const QString &) {
             ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &g_savedLimit), 0);
             g_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit = g_savedLimit;
             limit.rlim_cur = 4096;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
         },
         [](const QString &) {
             setrlimit(RLIMIT_FSIZE, &g_savedLimit);
             std::signal(SIGXFSZ, g_savedHandler);
         }},
        {"read-only folder", true,
         [](const QString &folder) { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
         [](const QString &folder) {
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }},
    };
    for (const FailingSave &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) {
            std::cout << "[  SKIPPED ] " << c.name << ": permissions do not stop root\n";
            continue;
        }
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("keep.mlo"));
        CMelontaDoc previousDoc;
        ASSERT_TRUE(previousDoc.saveDocument(target));
        const QByteArray previous = readFile(target);

        CMelontaDoc doc;
        ASSERT_TRUE(doc.openDocument(target));
        fillLarge(doc);
        ScoreSaver saver(doc);
        Reported spy(saver);
        c.before(folder.path());
        saver.save(target);
        saver.waitForDone();
        c.after(folder.path());

        ASSERT_EQ(spy.results.size(), 1u);
        const FileResult result = spy.results.at(0);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QStringLiteral("keep.mlo"))) << result.message.toStdString();
        EXPECT_EQ(readFile(target), previous);
        EXPECT_TRUE(doc.isModified());
        EXPECT_EQ(doc.path(), target);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.mlo")})
            << "no temporary file is left behind";
    }
}

TEST_F(BackgroundSave, aFailedSaveAsGivesTheScoreItsPreviousPathBack)
{
    CMelontaDoc doc;
    fillLarge(doc);
    ASSERT_TRUE(doc.saveDocument(file("own.mlo")));
    doc.setModified(true);
    ScoreSaver saver(doc);
    Reported spy(saver);

    // A folder that does not exist is refused before anything is queued.
    EXPECT_FALSE(saver.save(file(QStringLiteral("missing/other.mlo"))));
    ASSERT_EQ(spy.results.size(), 1u);
    EXPECT_TRUE(spy.results.at(0).message.contains(QStringLiteral("other.mlo")));
    EXPECT_FALSE(saver.isBusy());
    EXPECT_EQ(doc.path(), file("own.mlo"));
    EXPECT_TRUE(doc.isModified());

    // A failure on the worker hands the previous path back as well.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &g_savedLimit), 0);
    g_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = g_savedLimit;
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_TRUE(saver.save(file("other.mlo")));
    EXPECT_EQ(doc.path(), file("other.mlo"));
    saver.waitForDone();
    setrlimit(RLIMIT_FSIZE, &g_savedLimit);
    std::signal(SIGXFSZ, g_savedHandler);
    ASSERT_EQ(spy.results.size(), 2u);
    EXPECT_FALSE(spy.results.at(1).ok);
    EXPECT_EQ(doc.path(), file("own.mlo"));
    EXPECT_TRUE(doc.isModified());
    EXPECT_FALSE(QFile::exists(file("other.mlo")));
}

} // namespace
