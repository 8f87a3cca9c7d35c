// Only one editor runs at a time: the lock named Melonta in the runtime
// folder is held by the first and refused to the second, and a lock left by
// a dead process does not block a new start. A second start hands its files
// to the first through the socket beside the lock; what arrives there is
// checked before anything is opened.
#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <future>
#include <gtest/gtest.h>

namespace melonta {
namespace {

TEST(SingleInstanceGuardTest, secondInstanceIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstanceGuard>(dir.path());
    EXPECT_EQ(first->acquire(), SingleInstanceGuard::Result::Acquired);
    EXPECT_EQ(QFileInfo(first->lockFilePath()).fileName(), QStringLiteral("Melonta"));

    SingleInstanceGuard second(dir.path());
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    first.reset();
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(SingleInstanceGuardTest, lockOfAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir dir;
    QFile stale(QDir(dir.path()).filePath(QStringLiteral("Melonta")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483000\nmelonta\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstanceGuard guard(dir.path());
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(SingleInstanceGuardTest, unusableFolderIsAFailureNotASecondInstance)
{
    SingleInstanceGuard guard(QStringLiteral("/nonexistent-melonta-folder/deeper"));
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Failed);
}

TEST(SingleInstanceGuardTest, messagesNameTheProgram)
{
    EXPECT_EQ(SingleInstanceGuard::message(SingleInstanceGuard::Result::AlreadyRunning, QStringLiteral("melonta")),
              QStringLiteral("本程序已经有一个实例在运行~!若不能正常关闭请通过任务管理器将melonta的任务结束."));
    EXPECT_EQ(SingleInstanceGuard::message(SingleInstanceGuard::Result::Failed, QStringLiteral("melonta")),
              QStringLiteral("创建互斥对象失败。"));
    EXPECT_TRUE(SingleInstanceGuard::message(SingleInstanceGuard::Result::Acquired, {}).isEmpty());
}

// --- handing files to the running editor ------------------------------------------

// The first editor: holds the lock and listens beside it.
struct RunningEditor {
    explicit RunningEditor(const QString &dir)
        : guard(dir)
    {
        EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
        EXPECT_TRUE(guard.listen());
    }
    SingleInstanceGuard guard;
};

// A later start hands over from its own thread, as it would from its own
// process: the running editor answers from this thread's event loop.
std::future<bool> handOverInBackground(const QString &dir, const QStringList &files, int timeoutMs = 5000)
{
    return std::async(std::launch::async, [dir, files, timeoutMs] {
        SingleInstanceGuard later(dir);
        if (later.acquire() != SingleInstanceGuard::Result::AlreadyRunning)
            return false;
        return later.handOver(files, timeoutMs);
    });
}

TEST(SingleInstanceHandOverTest, filesReachTheRunningEditorAsAbsolutePaths)
{
    QTemporaryDir dir;
    RunningEditor first(dir.path());
    QSignalSpy received(&first.guard, &SingleInstanceGuard::filesReceived);

    const QStringList files = {QStringLiteral("songs/小星星.mlo"), QStringLiteral("/scores/with space.mlo"),
                               QStringLiteral("/scores/../scores/line\nbreak.mlo")};
    std::future<bool> answered = handOverInBackground(dir.path(), files);
    ASSERT_TRUE(received.wait(10000));
    EXPECT_TRUE(answered.get());
    ASSERT_EQ(received.size(), 1);
    const QStringList paths = received.at(0).at(0).toStringList();
    EXPECT_EQ(paths,
              (QStringList{QDir::current().absoluteFilePath(QStringLiteral("songs/小星星.mlo")),
                           QStringLiteral("/scores/with space.mlo"), QStringLiteral("/scores/line\nbreak.mlo")}));
}

TEST(SingleInstanceHandOverTest, withoutAListenerTheHandOverFails)
{
    QTemporaryDir dir;
    SingleInstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire(), SingleInstanceGuard::Result::Acquired); // holds the lock, does not listen
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(handOverInBackground(dir.path(), {QStringLiteral("/a.mlo")}, 600).get());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(SingleInstanceHandOverTest, socketIsTheUsersOwnAndALeftOverOneIsReplaced)
{
    QTemporaryDir dir;
    SingleInstanceGuard guard(dir.path());
    EXPECT_EQ(QFileInfo(guard.serverName()).absolutePath(), QFileInfo(guard.lockFilePath()).absolutePath());
    // A crashed editor's socket file is in the way.
    QFile leftOver(guard.serverName());
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    EXPECT_FALSE(guard.listen()) << "listening without the lock";
    ASSERT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
    ASSERT_TRUE(guard.listen());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(guard.serverName()).permissions() & others, QFile::Permissions());
}

// A client that writes `bytes` (in pieces of `piece` bytes, waiting between
// them) and collects what comes back until the editor closes the connection.
QByteArray talkTo(const QString &server, const QByteArray &bytes, qsizetype piece = 0)
{
    QLocalSocket client;
    client.connectToServer(server);
    EXPECT_TRUE(client.waitForConnected(2000));
    if (piece <= 0)
        piece = bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        client.write(bytes.mid(at, piece));
        client.flush();
        QSignalSpy nothing(&client, &QLocalSocket::readyRead);
        nothing.wait(30);
    }
    QByteArray answer;
    QSignalSpy closed(&client, &QLocalSocket::disconnected);
    if (client.state() == QLocalSocket::ConnectedState)
        closed.wait(7000);
    answer += client.readAll();
    return answer;
}

TEST(SingleInstanceHandOverTest, onlyWellFormedRequestsAreAnsweredAndOpened)
{
    QTemporaryDir dir;
    RunningEditor first(dir.path());
    QSignalSpy received(&first.guard, &SingleInstanceGuard::filesReceived);
    const QByteArray good = SingleInstanceGuard::encodeRequest({QStringLiteral("/s/a.mlo")});
    ASSERT_FALSE(good.isEmpty());

    // Sent in small pieces, a request is still understood.
    EXPECT_EQ(talkTo(first.guard.serverName(), good, 3), QByteArray(1, SingleInstanceGuard::kAccepted));
    ASSERT_TRUE(received.size() == 1 || received.wait(2000));
    EXPECT_EQ(received.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("/s/a.mlo")});

    // Rubbish, a request with more after it, one larger than allowed: the
    // connection is closed without an answer and nothing is opened.
    QByteArray huge("MLO1");
    huge += QByteArray(SingleInstanceGuard::kMaxRequestBytes, 'x');
    for (const QByteArray &bad : {QByteArray("GET / HTTP/1.0\r\n\r\n"), good + "extra", huge}) {
        SCOPED_TRACE(bad.left(20).toStdString());
        EXPECT_TRUE(talkTo(first.guard.serverName(), bad).isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 0);
    // The editor still takes the next proper request.
    EXPECT_EQ(talkTo(first.guard.serverName(), good), QByteArray(1, SingleInstanceGuard::kAccepted));
}

QByteArray number(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

TEST(SingleInstanceHandOverTest, requestFormatIsCheckedByteByByte)
{
    const QStringList paths = {QStringLiteral("/a/b.mlo"), QStringLiteral("/简谱/歌.mlo")};
    const QByteArray request = SingleInstanceGuard::encodeRequest(paths);
    QStringList decoded;
    ASSERT_EQ(SingleInstanceGuard::decodeRequest(request, &decoded), SingleInstanceGuard::Parse::Complete);
    EXPECT_EQ(decoded, paths);
    for (qsizetype cut = 0; cut < request.size(); ++cut)
        EXPECT_EQ(SingleInstanceGuard::decodeRequest(request.left(cut), &decoded), SingleInstanceGuard::Parse::NeedMore)
            << "cut at " << cut;

    const auto one = [](const QByteArray &path) { return QByteArray("MLO1") + number(1) + number(path.size()) + path; };
    const struct {
        const char *name;
        QByteArray bytes;
    } invalid[] = {
        {"other tag", QByteArray("MLO2") + number(0)},
        {"too many files", QByteArray("MLO1") + number(SingleInstanceGuard::kMaxFiles + 1)},
        {"empty path", QByteArray("MLO1") + number(1) + number(0)},
        {"path too long", QByteArray("MLO1") + number(1) + number(SingleInstanceGuard::kMaxPathBytes + 1)},
        {"relative path", one("a.mlo")},
        {"NUL in path", one(QByteArray("/a\0b.mlo", 8))},
        {"bad UTF-8", one("/a\xff\xfe.mlo")},
        {"bytes after the end", request + "x"},
    };
    for (const auto &c : invalid)
        EXPECT_EQ(SingleInstanceGuard::decodeRequest(c.bytes, &decoded), SingleInstanceGuard::Parse::Invalid) << c.name;

    // The sender refuses what the receiver would.
    EXPECT_TRUE(SingleInstanceGuard::encodeRequest({QStringLiteral("relative.mlo")}).isEmpty());
    QStringList tooMany;
    for (quint32 i = 0; i <= SingleInstanceGuard::kMaxFiles; ++i)
        tooMany << QStringLiteral("/f%1.mlo").arg(i);
    EXPECT_TRUE(SingleInstanceGuard::encodeRequest(tooMany).isEmpty());
}

} // namespace
} // namespace melonta
