#pragma once
// Lets only one editor run per user: a second start finds the lock file
// "Melonta" in the runtime directory held. Instead of opening a second main
// window on the same settings database, the second start hands its score
// files to the running editor through a local socket beside the lock (in the
// user's own runtime directory, reachable by that user only); only when
// nobody answers there is the user told that the editor is already running.
//
// What arrives on the socket is checked before it is used: a length-prefixed
// list of absolute paths in UTF-8, limited in size and count; anything else
// is dropped unanswered.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace melonta {

class SingleInstanceGuard final : public QObject {
    Q_OBJECT
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    // lockDirectory empty: the user's runtime directory (or, when the
    // platform has none, the temp directory with the user id in the names).
    explicit SingleInstanceGuard(const QString &lockDirectory = {}, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // Takes the lock; kept until this object is destroyed.
    Result acquire();
    QString lockFilePath() const { return m_path; }
    // The local socket the running editor listens on, beside the lock.
    QString serverName() const { return m_serverName; }

    // Once the lock is held: accepts files handed over by later starts and
    // reports them with filesReceived(). False when the socket cannot be
    // made (later starts then show the "already running" message).
    bool listen();
    bool isListening() const;

    // A later start: hands `files` to the running editor, each made absolute
    // against this process's working directory, and waits up to timeoutMs
    // for its answer. True when the running editor took them.
    bool handOver(const QStringList &files, int timeoutMs = 5000) const;

    // The message shown for each failed result; empty for Acquired.
    static QString message(Result result, const QString &executableName);

    // --- the request on the socket --------------------------------------------
    // "MLO1", a 32-bit count, then per path a 32-bit byte length and the
    // UTF-8 bytes (numbers big-endian). The answer is one byte: 'K'.
    static constexpr qsizetype kMaxRequestBytes = 1024 * 1024;
    static constexpr quint32 kMaxFiles = 1000;
    static constexpr quint32 kMaxPathBytes = 16 * 1024;
    static constexpr char kAccepted = 'K';
    enum class Parse { NeedMore, Complete, Invalid };
    // Empty when the paths do not fit the limits (or one is not absolute).
    static QByteArray encodeRequest(const QStringList &absolutePaths);
    // Complete fills *paths; Invalid for anything that breaks the format or
    // the limits: wrong tag, too many or too long paths, bad UTF-8, a path
    // that is empty, relative or holds a NUL, bytes after the end.
    static Parse decodeRequest(const QByteArray &bytes, QStringList *paths);

signals:
    // Absolute paths handed over by a later start, after it has its answer.
    void filesReceived(const QStringList &paths);

private:
    void acceptConnection();
    void readRequest(QLocalSocket *socket);

    QString m_path;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace melonta
