#pragma once
// Saving off the user-interface thread. Writing the document record takes a
// few milliseconds, compressing it with LZARI up to a second on a large
// score: the UI thread only takes the record (a plain copy of the bytes)
// and returns, and one worker compresses and writes it atomically. Saves of
// one document run one after another in the order they were asked for;
// results come back on the UI thread as a signal.

#include "score/ScoreFile.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <deque>

namespace melonta {

class CMelontaDoc;

class ScoreSaver final : public QObject {
    Q_OBJECT
public:
    explicit ScoreSaver(CMelontaDoc &document, QObject *parent = nullptr);
    // Waits for queued saves (their results are no longer reported).
    ~ScoreSaver() override;
    ScoreSaver(const ScoreSaver &) = delete;
    ScoreSaver &operator=(const ScoreSaver &) = delete;

    // The user's save: queues the current record for `path`. The document
    // takes the path and counts as saved at once; if writing fails it is
    // modified again and gets its previous path back. A folder that cannot
    // take the file is found at once: false, and `saved` has reported it.
    bool save(const QString &path);
    // A copy of the current record at `path` (a recovery file); the
    // document's own path and modified flag are left alone. `note`, when
    // not empty, is written afterwards to `notePath` as it is.
    void saveCopy(const QString &path, const QString &notePath = QString(), const QByteArray &note = QByteArray());
    // Queues an already taken record (benchmarks and tests time the parts).
    void saveRecord(const QString &path, QByteArray record, bool copy);

    // True from a save being asked for until its result has been reported.
    bool isBusy() const;
    // How far the running save is, 0 to 100 (compression is nearly all of it).
    int progressPercent() const;
    // The path of the save running now or next (empty when idle).
    QString currentPath() const;
    // Blocks until every queued save has been written and reports the
    // results (the signal is emitted before this returns).
    void waitForDone();

signals:
    // One per save, on the thread the saver lives on.
    void saved(const QString &path, bool copy, const melonta::FileResult &result);

private:
    struct Job {
        QString path;
        QByteArray record;
        QString previousPath;
        QString notePath;
        QByteArray note;
        bool copy = false;
        uint64_t changeStamp = 0;
    };
    struct Done {
        Job job;
        FileResult result;
    };
    QByteArray takeRecord() const;
    void enqueue(Job job);
    void runNext();
    void deliver();

    CMelontaDoc &m_document;
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    std::deque<Job> m_waiting; // asked for, not started
    std::deque<Done> m_done; // written, not yet reported
    QString m_running; // path of the job on the worker
    int m_outstanding = 0; // asked for and not yet reported (UI thread only)
    std::atomic<qint64> m_progress{0};
    std::atomic<qint64> m_total{0};
};

} // namespace melonta
