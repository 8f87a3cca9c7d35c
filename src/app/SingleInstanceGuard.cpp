/*
 * Keeps one editor running per user by holding a lock file and, while the lock is held, serving a
 * local socket where later starts drop their file lists. acquire() must succeed before listen()
 * will open the server. acceptConnection() hands each incoming socket to readRequest(), which
 * keeps partial bytes on the socket until decodeRequest() reports a whole request, answers with
 * one byte and then queues filesReceived(). A later start calls handOver(), which encodes absolute
 * paths with encodeRequest(), retries the connection until its deadline and succeeds only when the
 * accept byte comes back. The constructor derives the lock path and the server name once, from the
 * same directory and suffix.
 */
#include "app/SingleInstanceGuard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace melonta {

namespace {

// decodeRequest() accepts any prefix of this tag, so a first read shorter than four bytes waits
// for more instead of being rejected.
constexpr char kTag[4] = {'M', 'L', 'O', '1'};
// The tag plus the 32-bit file count; the first path length starts at this offset.
constexpr qsizetype kHeaderBytes = 8;
// A connection that has not sent a whole request by then is dropped.
constexpr int kReadTimeoutMs = 5000;

// Ends a connection that broke the rules; nothing is answered.
void drop(QLocalSocket *socket)
{
    // abort() discards anything unsent; deleteLater() defers destruction to the event loop, so a
    // caller still inside a signal from this socket does not touch a destroyed object.
    socket->abort();
    socket->deleteLater();
}

// Writes four big-endian bytes, e.g. 3 becomes 00 00 00 03.
void appendNumber(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

// The caller must already have checked that four bytes exist at offset.
quint32 numberAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &lockDirectory, QObject *parent)
    : QObject(parent)
{
    // An explicit directory wins; otherwise the runtime location; otherwise the temp directory
    // with "-<uid>" appended, e.g. uid 1000 gives "<temp>/Melonta-1000" and
    // "<temp>/Melonta-1000.socket".
    QString dir = lockDirectory;
    QString suffix;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        // A folder every user shares: the names carry the user.
        dir = QDir::tempPath();
        suffix = QStringLiteral("-%1").arg(::getuid());
    }
    m_path = QDir(dir).filePath(QStringLiteral("Melonta") + suffix);
    // The server name is a full path, so on Unix QLocalServer uses it as the socket file itself.
    m_serverName = QDir(dir).filePath(QStringLiteral("Melonta") + suffix + QStringLiteral(".socket"));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    // Without this check, a second acquire() would replace m_lock and destroy the lock already
    // held, which releases it.
    if (m_lock && m_lock->isLocked())
        return Result::Acquired;
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock left by a crashed instance is stale (its process is gone) and
    // QLockFile removes it; a live holder is never taken over.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 means no waiting: a held lock fails at once.
    if (m_lock->tryLock(0))
        return Result::Acquired;
    // The error is read before reset() destroys the lock object. LockFailedError means another
    // process holds the lock; any other error becomes Failed.
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::Failed;
}

bool SingleInstanceGuard::listen()
{
    // Refusing without the lock keeps a second start from removing the running editor's socket
    // file below.
    if (!m_lock || !m_lock->isLocked())
        return false;
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // UserAccessOption limits the socket to the same user.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // The connection is made only when the server is created, so calling listen() again after
        // a failure does not connect the slot twice.
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptConnection);
    }
    // Holding the lock, no other editor serves here: a socket file left by a
    // crashed one is stale.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool SingleInstanceGuard::isListening() const { return m_server && m_server->isListening(); }

void SingleInstanceGuard::acceptConnection()
{
    // One newConnection signal can stand for several pending sockets, so all of them are drained.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The socket is the timer's context, so if the socket is deleted first the timer never
        // fires.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { drop(socket); });
        // Bytes may have arrived before readyRead was connected, and those would not raise
        // readyRead again.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void SingleInstanceGuard::readRequest(QLocalSocket *socket)
{
    // Whatever came so far is kept on the socket until the request is whole.
    QByteArray request = socket->property("melontaRequest").toByteArray();
    // Reads no more than one byte past the limit. For example, with 1,048,000 bytes kept, at most
    // 577 more are read, and reaching 1,048,577 means the request is too large.
    request += socket->read(kMaxRequestBytes + 1 - request.size());
    if (request.size() > kMaxRequestBytes) {
        drop(socket);
        return;
    }
    QStringList paths;
    switch (decodeRequest(request, &paths)) {
    case Parse::NeedMore:
        socket->setProperty("melontaRequest", request);
        return;
    case Parse::Invalid:
        drop(socket);
        return;
    case Parse::Complete:
        break;
    }
    // readyRead is disconnected so bytes sent after a complete request are never parsed as a new
    // one.
    socket->setProperty("melontaRequest", QVariant());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // disconnectFromServer() waits for pending data to be written before it closes, so the answer
    // byte goes out first.
    socket->write(&kAccepted, 1);
    socket->flush();
    socket->disconnectFromServer();
    // Opening may ask questions or show errors; the sender has its answer
    // first and does not wait for them.
    QMetaObject::invokeMethod(
        this, [this, paths] { emit filesReceived(paths); }, Qt::QueuedConnection);
}

bool SingleInstanceGuard::handOver(const QStringList &files, int timeoutMs) const
{
    QStringList absolute;
    for (const QString &file : files)
        absolute << QFileInfo(file).absoluteFilePath();
    const QByteArray request = encodeRequest(absolute);
    // Empty means encodeRequest() refused the list. An empty file list still encodes to the eight
    // header bytes and is sent.
    if (request.isEmpty())
        return false;

    // One deadline covers connecting, writing and reading together.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running editor may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 0))))
            break;
        // Retries every 100 ms while at least that much time remains; abort() resets the socket
        // before the next attempt.
        if (deadline.hasExpired() || deadline.remainingTime() < 100)
            return false;
        socket.abort();
        QThread::msleep(100);
    }
    // A partial write counts as failure.
    if (socket.write(request) != request.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    char answer = 0;
    // Any other byte, or a socket closed without an answer, gives false.
    return socket.read(&answer, 1) == 1 && answer == kAccepted;
}

QByteArray SingleInstanceGuard::encodeRequest(const QStringList &absolutePaths)
{
    if (absolutePaths.size() > static_cast<qsizetype>(kMaxFiles))
        return {};
    QByteArray bytes(kTag, 4);
    appendNumber(bytes, static_cast<quint32>(absolutePaths.size()));
    for (const QString &path : absolutePaths) {
        const QByteArray utf8 = path.toUtf8();
        // These checks match decodeRequest(), so any request built here is one the receiver
        // accepts. A path starting with '/' is never zero bytes long.
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))
            || utf8.size() > static_cast<qsizetype>(kMaxPathBytes))
            return {};
        appendNumber(bytes, static_cast<quint32>(utf8.size()));
        bytes += utf8;
    }
    // The total is checked last: 1000 paths of 16 KiB each pass one by one, yet add up to over 16
    // MB.
    return bytes.size() > kMaxRequestBytes ? QByteArray() : bytes;
}

SingleInstanceGuard::Parse SingleInstanceGuard::decodeRequest(const QByteArray &bytes, QStringList *paths)
{
    if (bytes.size() > kMaxRequestBytes)
        return Parse::Invalid;
    // For example, "ML" passes here and later returns NeedMore, while "MX" is Invalid at once.
    if (!QByteArray(kTag, 4).startsWith(bytes.left(4)))
        return Parse::Invalid;
    if (bytes.size() < kHeaderBytes)
        return Parse::NeedMore;
    const quint32 count = numberAt(bytes, 4);
    // The count is checked before any path arrives, so an oversized count is rejected without
    // buffering.
    if (count > kMaxFiles)
        return Parse::Invalid;
    QStringList decoded;
    qsizetype offset = kHeaderBytes;
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - offset < 4)
            return Parse::NeedMore;
        const quint32 length = numberAt(bytes, offset);
        // The length is bounded before its bytes are awaited, so an oversized claim is rejected at
        // once.
        if (length == 0 || length > kMaxPathBytes)
            return Parse::Invalid;
        offset += 4;
        if (bytes.size() - offset < static_cast<qsizetype>(length))
            return Parse::NeedMore;
        // A new decoder for each path keeps state from one path out of the next; hasError() then
        // flags malformed bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8(QByteArrayView(bytes.constData() + offset, length));
        if (utf8.hasError() || path.contains(QChar(0)) || !path.startsWith(QLatin1Char('/')))
            return Parse::Invalid;
        // cleanPath folds "." and ".." and repeated slashes, e.g. "/a/./b/../c" becomes "/a/c".
        decoded << QDir::cleanPath(path);
        offset += length;
    }
    // A count of 0 must come with exactly the eight header bytes; anything past the last path is
    // Invalid.
    if (offset != bytes.size())
        return Parse::Invalid;
    *paths = decoded;
    return Parse::Complete;
}

QString SingleInstanceGuard::message(Result result, const QString &executableName)
{
    switch (result) {
    case Result::Acquired:
        return {};
    case Result::AlreadyRunning:
        return QStringLiteral("本程序已经有一个实例在运行~!若不能正常关闭请通过任务管理器将") + executableName
               + QStringLiteral("的任务结束.");
    case Result::Failed:
        break;
    }
    // Failed, and any value the switch does not return for, ends here.
    return QStringLiteral("创建互斥对象失败。");
}

} // namespace melonta
