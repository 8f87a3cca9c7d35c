#pragma once
// The score file on disk: the length of the document record as uint32
// little-endian, then the record compressed with LZARI. Reading hands back
// the record bytes or one message saying why the file cannot be used;
// writing goes through a temporary file renamed over the target, so a
// failed save never damages the file that was there.

#include <QByteArray>
#include <QString>
#include <atomic>

namespace melonta {

// The outcome of opening or saving: ok, or the one message the user sees.
struct FileResult {
    bool ok = true;
    QString message;

    static FileResult success() { return {}; }
    static FileResult failure(const QString &message) { return {false, message}; }
    explicit operator bool() const { return ok; }
};

class ScoreFile {
public:
    // Larger files are refused without being read. A million-cell score
    // compresses to about 15 MB; the limit leaves ample room above that.
    static constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;

    // Reads the whole file and decompresses it into *record (empty for a
    // stored length of 0).
    static FileResult read(const QString &path, QByteArray *record);
    // Decompresses file contents already in memory; `path` only names the
    // file in the message.
    static FileResult decode(const QByteArray &contents, const QString &path, QByteArray *record);
    // Compresses the record and replaces the file at path atomically (a
    // temporary file in the same folder, flushed to disk, renamed over the
    // target). `progress` follows the record bytes compressed so far.
    static FileResult write(const QString &path, const QByteArray &record, std::atomic<qint64> *progress = nullptr);
    // A quick check on the calling thread that a file can be made in the
    // folder of `path` (the folder exists and takes a new file).
    static FileResult checkFolder(const QString &path);
    // Replaces the file at path atomically with `contents` as they are.
    static FileResult writeContents(const QString &path, const QByteArray &contents);

    // Message texts shared with the document reader.
    static QString notAScoreFileMessage(const QString &path, const QString &reason);
};

} // namespace melonta
