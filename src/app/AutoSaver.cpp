#include "app/AutoSaver.h"

#include "app/AppSettings.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/RecoveryDialog.h"
#include "document/UserMessages.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreSaver.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace melonta {
namespace {

// How often the timer looks for scores due for a copy: short enough that a
// changed SaveTime setting takes effect soon, long enough to cost nothing.
constexpr int kCheckMs = 10 * 1000;

int testPeriodMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("MELONTA_AUTOSAVE_INTERVAL_MS", &ok);
    return ok && ms > 0 ? ms : 0;
}

} // namespace

AutoSaver::AutoSaver(CMainFrame &frame, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_frame(frame)
    , m_store(folder)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(std::min(periodMs(), kCheckMs));
    connect(m_timer, &QTimer::timeout, this, [this] { autosave(); });
    connect(&m_frame, &CMainFrame::scoreWindowsChanged, this, &AutoSaver::trackAll);
    trackAll();
    m_timer->start();
}

AutoSaver::~AutoSaver()
{
    // Windows closed at the end may not have been destroyed yet.
    for (auto it = m_tracked.begin(); it != m_tracked.end(); ++it) {
        disconnect(it.key(), nullptr, this, nullptr);
        it.key()->saver().waitForDone();
        m_store.remove(it->id);
    }
}

int AutoSaver::periodMs()
{
    if (const int ms = testPeriodMs())
        return ms;
    return std::max(1, AppSettings::instance().saveTime()) * 60 * 1000;
}

void AutoSaver::trackAll()
{
    for (CChildFrame *child : m_frame.childFrames())
        if (!m_tracked.contains(child))
            track(child, std::exchange(m_nextId, QString()));
}

void AutoSaver::track(CChildFrame *child, const QString &id)
{
    Tracked t;
    t.id = id.isEmpty() ? RecoveryStore::newId() : id;
    t.periodStart = QDateTime::currentDateTimeUtc();
    m_tracked.insert(child, t);
    // A normal close: the copy is no longer needed. The child's saver has
    // finished its writes by the time the window is destroyed.
    connect(child, &QObject::destroyed, this, [this, child] { forget(child); });
    // Saved: the file on disk is newer than the copy.
    connect(child, &CChildFrame::saveFinished, this, [this, child](const QString &, const QString &error) {
        auto it = m_tracked.find(child);
        if (it == m_tracked.end() || !error.isEmpty() || child->isModified())
            return;
        m_store.remove(it->id);
        it->copied = false;
    });
}

void AutoSaver::forget(CChildFrame *child)
{
    const auto it = m_tracked.find(child);
    if (it == m_tracked.end())
        return;
    m_store.remove(it->id);
    m_tracked.erase(it);
}

void AutoSaver::autosave(bool force)
{
    if (!testPeriodMs() && AppSettings::instance().autoSave() == 0 && !force)
        return;
    m_timer->setInterval(std::min(periodMs(), kCheckMs));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool folderReady = false;
    for (auto it = m_tracked.begin(); it != m_tracked.end(); ++it) {
        CChildFrame *child = it.key();
        Tracked &t = it.value();
        CMelontaDoc &doc = *child->document();
        // Measured from the period's start with the current setting, so a
        // changed SaveTime applies to the scores already open.
        if (!doc.isModified() || (!force && now < t.periodStart.addMSecs(periodMs())))
            continue;
        t.periodStart = now;
        if (t.copied && t.copiedStamp == doc.changeStamp())
            continue;
        if (!folderReady && !(folderReady = m_store.ensureFolder()))
            return; // nowhere to write: try again at the next period
        child->saver().saveCopy(m_store.recordFileFor(t.id), m_store.noteFileFor(t.id),
                                RecoveryStore::note(doc.path(), child->displayName(), now));
        t.copied = true;
        t.copiedStamp = doc.changeStamp();
    }
}

int AutoSaver::offerRecovery(QWidget *parent)
{
    const QList<RecoveryEntry> entries = m_store.entries();
    if (entries.isEmpty())
        return 0;
    QList<int> chosen;
    const QByteArray answer = qgetenv("MELONTA_RECOVERY_ANSWER");
    if (m_question) {
        chosen = m_question(entries);
    } else if (answer == "all" || answer == "none") {
        if (answer == "all")
            for (int i = 0; i < entries.size(); ++i)
                chosen.append(i);
    } else {
        RecoveryDialog dialog(entries, parent);
        dialog.exec();
        chosen = dialog.chosen();
    }
    int opened = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const RecoveryEntry &entry = entries.at(i);
        if (!chosen.contains(i)) {
            m_store.remove(entry.id);
            continue;
        }
        auto document = CChildFrame::createDocument();
        if (const FileResult r = RecoveryStore::restore(entry, *document); !r) {
            // The copy stays on disk for another try; the user is told why.
            UserMessages::show(r.message);
            continue;
        }
        // The restored score keeps its copy until it is saved or closed.
        m_nextId = entry.id;
        CChildFrame *child = m_frame.openRecovered(std::move(document), entry.name);
        m_nextId.clear();
        m_tracked[child].copied = true;
        m_tracked[child].copiedStamp = child->document()->changeStamp();
        ++opened;
    }
    return opened;
}

} // namespace melonta
