#pragma once
// Automatic saving and crash recovery in the editor. While the AutoSave
// setting is on, every SaveTime minutes each modified score is copied, in
// the background, to a recovery file (RecoveryStore); saving the score or
// closing it normally removes its copy. At the next start the copies a
// crash left behind are offered for restoring.

#include "score/RecoveryStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <cstdint>
#include <functional>

class QTimer;
class QWidget;

namespace melonta {

class CChildFrame;
class CMainFrame;

class AutoSaver final : public QObject {
    Q_OBJECT
public:
    AutoSaver(CMainFrame &frame, const QString &folder, QObject *parent = nullptr);
    // The program ends normally: every score has been closed (or is about
    // to be, without a question left), so the copies go.
    ~AutoSaver() override;

    // The time between copies: MELONTA_AUTOSAVE_INTERVAL_MS when set (for
    // tests), otherwise the SaveTime setting in minutes.
    static int periodMs();
    // Copies every modified score whose copy is older than the period (all
    // of them when `force`); scores unchanged since their last copy are
    // skipped.
    void autosave(bool force = false);

    // Which of the offered entries to restore (indexes); tests answer here.
    using RecoveryQuestion = std::function<QList<int>(const QList<RecoveryEntry> &)>;
    void setRecoveryQuestion(RecoveryQuestion question) { m_question = std::move(question); }
    // Offers the copies left by a crash and opens those chosen; the number
    // of scores opened. Copies not chosen are removed.
    int offerRecovery(QWidget *parent);

    const RecoveryStore &store() const { return m_store; }

private:
    struct Tracked {
        QString id;
        uint64_t copiedStamp = 0;
        bool copied = false;
        QDateTime periodStart;
    };
    void track(CChildFrame *child, const QString &id);
    void trackAll();
    void forget(CChildFrame *child);

    CMainFrame &m_frame;
    RecoveryStore m_store;
    QTimer *m_timer;
    QHash<CChildFrame *, Tracked> m_tracked;
    RecoveryQuestion m_question;
    QString m_nextId; // the id the next window tracked takes (a restored score's)
};

} // namespace melonta
