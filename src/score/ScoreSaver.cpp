#include "score/ScoreSaver.h"

#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"

#include <QMetaObject>
#include <QMutexLocker>

namespace melonta {

ScoreSaver::ScoreSaver(CMelontaDoc &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    // One worker: saves of this document are written in the order asked.
    m_pool.setMaxThreadCount(1);
}

ScoreSaver::~ScoreSaver() { m_pool.waitForDone(); }

QByteArray ScoreSaver::takeRecord() const
{
    // Sized up front from the undo history's estimate, so the 8 MB record
    // of a large score is written without growing its buffer again and again.
    ArchiveWriter archive(ArchiveOwner::Document);
    archive.reserve(UndoHistory::estimatedSize(m_document));
    m_document.writeRecord(archive);
    return archive.takeData();
}

bool ScoreSaver::save(const QString &path)
{
    if (const FileResult usable = ScoreFile::checkFolder(path); !usable) {
        emit saved(path, false, usable);
        return false;
    }
    Job job;
    job.path = path;
    job.previousPath = m_document.path();
    job.changeStamp = m_document.changeStamp();
    job.record = takeRecord();
    m_document.beginSave(path);
    enqueue(std::move(job));
    return true;
}

void ScoreSaver::saveCopy(const QString &path, const QString &notePath, const QByteArray &note)
{
    Job job;
    job.path = path;
    job.copy = true;
    job.notePath = notePath;
    job.note = note;
    job.record = takeRecord();
    enqueue(std::move(job));
}

void ScoreSaver::saveRecord(const QString &path, QByteArray record, bool copy)
{
    Job job;
    job.path = path;
    job.copy = copy;
    job.previousPath = m_document.path();
    job.changeStamp = m_document.changeStamp();
    job.record = std::move(record);
    if (!copy)
        m_document.beginSave(path);
    enqueue(std::move(job));
}

void ScoreSaver::enqueue(Job job)
{
    ++m_outstanding;
    {
        QMutexLocker lock(&m_mutex);
        m_waiting.push_back(std::move(job));
    }
    m_pool.start([this] { runNext(); });
}

// On the worker: the oldest waiting job (each start() queues exactly one).
void ScoreSaver::runNext()
{
    Job job;
    {
        QMutexLocker lock(&m_mutex);
        job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = job.path;
    }
    m_total.store(job.record.size());
    m_progress.store(0);
    FileResult result = ScoreFile::write(job.path, job.record, &m_progress);
    if (result && !job.notePath.isEmpty())
        result = ScoreFile::writeContents(job.notePath, job.note);
    job.record = QByteArray(); // the copy can be large: give it back now
    m_total.store(0);
    {
        QMutexLocker lock(&m_mutex);
        m_running.clear();
        m_done.push_back({std::move(job), result});
    }
    QMetaObject::invokeMethod(this, &ScoreSaver::deliver, Qt::QueuedConnection);
}

void ScoreSaver::deliver()
{
    std::deque<Done> done;
    {
        QMutexLocker lock(&m_mutex);
        done.swap(m_done);
    }
    for (Done &d : done) {
        --m_outstanding;
        if (!d.job.copy) {
            if (d.result)
                m_document.saveSucceeded(d.job.path, d.job.changeStamp);
            else
                m_document.saveFailed(d.job.path, d.job.previousPath);
        }
        emit saved(d.job.path, d.job.copy, d.result);
    }
}

bool ScoreSaver::isBusy() const { return m_outstanding > 0; }

int ScoreSaver::progressPercent() const
{
    const qint64 total = m_total.load();
    if (total <= 0)
        return 0;
    return static_cast<int>(std::min<qint64>(100, m_progress.load() * 100 / total));
}

QString ScoreSaver::currentPath() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_running.isEmpty())
        return m_running;
    return m_waiting.empty() ? QString() : m_waiting.front().path;
}

void ScoreSaver::waitForDone()
{
    m_pool.waitForDone();
    deliver();
}

} // namespace melonta
