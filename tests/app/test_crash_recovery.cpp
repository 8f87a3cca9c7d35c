// Automatic saving and crash recovery in the real main window: a process
// that edits a score and is killed with SIGKILL after its copy was written
// leaves the copy, the next start offers it with the score's name and time,
// and the restored score equals the copied one, keeps its file's path and
// is modified. Saving or closing a score normally removes its copy.
#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "app/AutoSaver.h"
#include "app/RecoveryDialog.h"
#include "score/ScoreFile.h"
#include "score/ScoreSaver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QTest>
#include <QThread>
#include <csignal>
#include <functional>

namespace melonta {
namespace {

using testing::readFile;

// When this variable is set, the otherwise skipped child test runs. The crash test sets it to its
// own temporary folder, so the child reads and writes files where the parent looks for them.
constexpr auto kChildFolder = "MELONTA_CRASH_TEST_FOLDER";

// Polls every 10 ms and processes events between polls, so timers in this thread (such as the
// automatic saver's) keep firing while the test waits. The condition is checked once more at the
// end, so a condition that turns true right at the deadline still counts.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return condition();
}

// recoveryFolder() is the same folder the child builds as folder + "/recovery", because the parent
// passes files.path() as that folder.
class CrashRecovery : public MainWindowTest {
protected:
    QString recoveryFolder() const { return path(QStringLiteral("recovery")); }
};

// The process the crash test starts and kills: it opens the score the test
// saved, types into it and waits, its copies written every 100 ms.
TEST_F(CrashRecovery, childProcessEditsUntilKilled)
{
    // In a normal test run the variable is absent and this test is skipped. Only the QProcess
    // started by the crash test sets it.
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the process the crash test starts";
    // Opens the file the parent saved just before starting this process, so the recovered entry
    // carries that path.
    ASSERT_NE(frame->openScore(folder + QStringLiteral("/song.mlo")), nullptr);
    QTest::keyClicks(view(), QStringLiteral("123"));
    ASSERT_TRUE(child()->isModified());
    // The saver is made after the edit, so its first copy already holds the typed "123". The
    // parent sets MELONTA_AUTOSAVE_INTERVAL_MS to 100 for this process.
    AutoSaver autoSaver(*frame, folder + QStringLiteral("/recovery"));
    // A second store over the same folder, used only to poll for the first copy without touching
    // the saver.
    const RecoveryStore store(folder + QStringLiteral("/recovery"));
    ASSERT_TRUE(waitFor([&] { return !store.entries().isEmpty(); }, 30000));
    // QSaveFile writes to a temporary file and renames it on commit. The expected record is
    // written before the ready marker, so when the parent sees the marker, the file is already
    // complete.
    QSaveFile expected(folder + QStringLiteral("/expected.record"));
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    expected.write(child()->document()->recordBytes(ArchiveOwner::Document));
    ASSERT_TRUE(expected.commit());
    // An empty marker file; its mere existence tells the parent that a copy and the expected
    // record are both on disk.
    QFile ready(folder + QStringLiteral("/ready"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    // Keeps the event loop running, and so the periodic copies, until the parent sends SIGKILL. If
    // nothing kills it, the wait returns after 60 s, the process exits normally and the parent's
    // CrashExit check fails.
    waitFor([] { return false; }, 60000); // until killed
}

TEST_F(CrashRecovery, aScoreCopiedBeforeAKillIsOfferedAndRestoredAtTheNextStart)
{
    // The parent saves a one-key score first, so the child has a real file to open and the test
    // can later check that recovery left it untouched.
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("5"));
    const QString song = path(QStringLiteral("song.mlo"));
    QString error;
    ASSERT_TRUE(child()->saveTo(song, &error)) << error.toStdString();
    // These bytes are compared at the end to show that the copies never wrote to the user's file.
    const QByteArray userFile = readFile(song);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFolder), files.path());
    // The interval the child's saver is meant to use. A short value keeps the wait for the first
    // copy small.
    env.insert(QStringLiteral("MELONTA_AUTOSAVE_INTERVAL_MS"), QStringLiteral("100"));
    process.setProcessEnvironment(env);
    // The child's stderr goes straight to this process. Its stdout stays readable, for the failure
    // message below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Reruns this same test binary, with a filter that selects only the child test.
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=CrashRecovery.childProcessEditsUntilKilled")});
    ASSERT_TRUE(process.waitForStarted());
    const bool ready = waitFor([&] { return QFile::exists(path(QStringLiteral("ready"))); }, 60000);
    // A child that has ended already has no id any more, and kill(0) would
    // end this test's whole process group.
    if (const qint64 pid = process.processId(); pid > 0 && process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Returns once the killed child is reaped. If the child was never killed, this waits for it to
    // end by itself.
    process.waitForFinished();
    // On failure, the child's own gtest output explains why the marker never appeared.
    ASSERT_TRUE(ready) << process.readAllStandardOutput().toStdString();
    // Death by SIGKILL is reported as CrashExit. A normal exit here would mean the kill came too
    // late.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // An empty record would make the comparisons below pass trivially, hence the assertion that
    // follows.
    const QByteArray expected = readFile(path(QStringLiteral("expected.record")));
    ASSERT_FALSE(expected.isEmpty());

    // The next start: the same folder, the offer answered by the test.
    frame->closeAllScores();
    // Lets the windows closed just above be deleted before the new saver exists, so it starts as
    // on a fresh run with no open scores.
    QCoreApplication::processEvents();
    AutoSaver autoSaver(*frame, recoveryFolder());
    QList<RecoveryEntry> offered;
    // Replaces the real dialog: it records what is offered and picks the first entry, index 0.
    autoSaver.setRecoveryQuestion([&](const QList<RecoveryEntry> &entries) {
        offered = entries;
        return QList<int>{0};
    });
    // Read before offering, because offerRecovery consumes the copies.
    const QList<RecoveryEntry> before = autoSaver.store().entries();
    ASSERT_EQ(before.size(), 1);
    QByteArray copied;
    // The copy on disk must hold exactly the record the child wrote to expected.record just after
    // its first copy appeared.
    ASSERT_TRUE(ScoreFile::read(before.at(0).recordFile, &copied));
    EXPECT_EQ(copied, expected) << "the copy holds the record of the killed process";

    // The return value is the number of scores restored: here 1, and 0 in the test below, where
    // the only chosen copy is unreadable.
    EXPECT_EQ(autoSaver.offerRecovery(frame.get()), 1);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.at(0).name, QStringLiteral("song.mlo"));
    EXPECT_EQ(offered.at(0).scorePath, song);
    // A 120-second tolerance covers slow machines between the child's copy and this check.
    EXPECT_LE(std::abs(offered.at(0).savedAt.secsTo(QDateTime::currentDateTimeUtc())), 120);

    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(child()->filePath(), song);
    EXPECT_TRUE(child()->isModified());
    // Both sides go through the same record serialisation, so differences in load-time state
    // cannot hide or fake a mismatch.
    CMelontaDoc reference;
    ASSERT_TRUE(reference.loadRecord(expected));
    EXPECT_EQ(child()->document()->recordBytes(ArchiveOwner::Document), reference.recordBytes(ArchiveOwner::Document));
    EXPECT_EQ(readFile(song), userFile) << "the user's own file is never written by the copies";
}

TEST_F(CrashRecovery, savingOrClosingNormallyRemovesTheCopy)
{
    // The store is the saver's own, so every check below sees exactly what this saver wrote or
    // removed.
    AutoSaver autoSaver(*frame, recoveryFolder());
    const RecoveryStore &store = autoSaver.store();
    frame->newScore();
    const QString name = child()->displayName();
    // A new score that has not been edited yet must leave the folder empty.
    autoSaver.autosave(true);
    EXPECT_TRUE(store.entries().isEmpty()) << "an unmodified score is not copied";

    QTest::keyClicks(view(), QStringLiteral("1"));
    autoSaver.autosave(true);
    // Waits for the score's saver to finish before the entries are counted.
    child()->saver().waitForDone();
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().at(0).name, name);
    // A score never saved has no file path, so its entry carries only the display name.
    EXPECT_TRUE(store.entries().at(0).scorePath.isEmpty());

    // Answers the file dialog, so Save As writes here without showing a window.
    nextDialogAnswer = path(QStringLiteral("saved.mlo"));
    run(cmd::FileSaveAs);
    child()->saver().waitForDone();
    EXPECT_TRUE(store.entries().isEmpty()) << "saved: the file is newer than the copy";

    QTest::keyClicks(view(), QStringLiteral("2"));
    autoSaver.autosave(true);
    child()->saver().waitForDone();
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().at(0).scorePath, path(QStringLiteral("saved.mlo")));
    // Declining to save still counts as a normal close, and the copy must go.
    nextQuestionAnswer = QMessageBox::No;
    run(cmd::FileClose);
    // Runs the deferred deletion that actually destroys the closed window; only then does
    // childFrames() shrink.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the window goes
    ASSERT_TRUE(frame->childFrames().isEmpty());
    EXPECT_TRUE(store.entries().isEmpty()) << "a normal close removes the copy";
    // Checks the raw folder too, so no leftover note or record file remains besides what entries()
    // reports.
    EXPECT_TRUE(QDir(recoveryFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(CrashRecovery, copiesNotChosenAreRemovedAndUnreadableOnesReported)
{
    // Only a store, with no saver, so the test can plant files by hand.
    const RecoveryStore store(recoveryFolder());
    ASSERT_TRUE(store.ensureFolder());
    const QDateTime when = QDateTime::currentDateTimeUtc();
    CMelontaDoc doc;
    // "a" is a valid empty document with a note holding no score path.
    ASSERT_TRUE(doc.saveDocument(store.recordFileFor(QStringLiteral("a"))));
    {
        QFile note(store.noteFileFor(QStringLiteral("a")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(RecoveryStore::note(QString(), QStringLiteral("简谱7"), when));
    }
    {
        // "b" has a record that is not a score but a proper note, one second newer than "a".
        QFile broken(store.recordFileFor(QStringLiteral("b")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a score");
        QFile note(store.noteFileFor(QStringLiteral("b")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(RecoveryStore::note(path(QStringLiteral("b.mlo")), QStringLiteral("b.mlo"), when.addSecs(1)));
    }
    {
        // A note without its copy (the crash came between the two) is not offered.
        QFile note(store.noteFileFor(QStringLiteral("c")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(RecoveryStore::note(QString(), QStringLiteral("c"), when));
    }
    // "c" has a note without a record and is dropped. "b" is still listed, so entries() does not
    // check whether a record can be read.
    ASSERT_EQ(store.entries().size(), 2);

    // The dialog lists each with its name and time, and its buttons by text.
    RecoveryDialog dialog(store.entries());
    const auto *list = dialog.findChild<QListWidget *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("简谱7")));
    // The dialog shows the UTC save time converted to local time, formatted HH:mm:ss.
    EXPECT_TRUE(list->item(0)->text().contains(when.toLocalTime().toString(QStringLiteral("HH:mm:ss"))));
    // Buttons are found by accessible name. Sorting makes the check independent of their order in
    // the dialog.
    QStringList buttons;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons << button->accessibleName();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("恢复"), QStringLiteral("放弃")}));

    AutoSaver autoSaver(*frame, recoveryFolder());
    // Only the second entry, the unreadable "b", is chosen.
    autoSaver.setRecoveryQuestion([](const QList<RecoveryEntry> &) { return QList<int>{1}; });
    messages().clear();
    // Nothing is restored, so the result is 0. The failed read gives exactly one message and opens
    // no window.
    EXPECT_EQ(autoSaver.offerRecovery(frame.get()), 0);
    EXPECT_EQ(messages().size(), 1) << "the unreadable copy is reported";
    EXPECT_TRUE(frame->childFrames().isEmpty());
    // A copy the user passed over is deleted, while the unreadable chosen one stays on disk.
    EXPECT_FALSE(QFile::exists(store.recordFileFor(QStringLiteral("a")))) << "not chosen: removed";
    EXPECT_TRUE(QFile::exists(store.recordFileFor(QStringLiteral("b")))) << "unreadable: kept for another try";
}

} // namespace
} // namespace melonta
