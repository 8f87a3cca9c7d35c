#pragma once
// The small modal window of a performance: total and elapsed time, a
// progress slider, pause/resume and stop. It hears the player thread through
// posted calls and never closes while the thread runs: stop, "关闭", Esc and
// closing the window only ask the player to stop, and the dialog ends when
// the player reports the end.

#include "midi/MidiPlayer.h"

#include <QDialog>
#include <QTimer>
#include <atomic>

class QLabel;
class QPushButton;
class QSlider;

namespace melonta {

class PlayDialog final : public QDialog, public PlaybackProgress {
    Q_OBJECT
public:
    PlayDialog(MidiPlayer &player, QWidget *parent = nullptr);

    // "mm:ss:hh" of a time in 0.1 ms: minutes (more than two digits when
    // needed), seconds and hundredths.
    static QString formatTime(uint32_t units);

    // From the player thread.
    void progress(uint32_t total, uint32_t elapsed) override;
    void performanceOver() override;

    // Asks the player to stop; the dialog ends when the player has ended.
    void requestStop();
    bool paused() const;

    QLabel *totalLabel() const { return m_total; }
    QLabel *elapsedLabel() const { return m_elapsed; }
    QSlider *slider() const { return m_slider; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showProgress(uint32_t total, uint32_t elapsed);
    void togglePause();
    void refreshLabels();
    void finish();

    MidiPlayer &m_player;
    QLabel *m_total = nullptr;
    QLabel *m_elapsed = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_close = nullptr;
    QTimer m_timer;
    uint32_t m_totalTime = 0;
    uint32_t m_elapsedTime = 0;
    bool m_finished = false;
    std::atomic<int> m_pendingReports{0};
};

} // namespace melonta
