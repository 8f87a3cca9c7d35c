#include "midi/ui/PlayDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

namespace melonta {

QString PlayDialog::formatTime(uint32_t t)
{
    return QStringLiteral("%1:%2:%3")
        .arg(t / 600000, 2, 10, QLatin1Char('0'))
        .arg((t % 600000) / 10000, 2, 10, QLatin1Char('0'))
        .arg((t % 10000) / 100, 2, 10, QLatin1Char('0'));
}

PlayDialog::PlayDialog(MidiPlayer &player, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_player(player)
{
    setObjectName(QStringLiteral("playDialog"));
    setWindowTitle(QStringLiteral("播放"));
    setAccessibleName(QStringLiteral("播放"));
    setModal(true);

    m_total = new QLabel(QStringLiteral("总时间:") + formatTime(0), this);
    m_elapsed = new QLabel(QStringLiteral("已用时:") + formatTime(0), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setAccessibleName(QStringLiteral("进度"));
    m_slider->setRange(0, 0);
    // The slider shows progress only.
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pause = new QPushButton(QStringLiteral("暂停"), this);
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton *button : {m_pause, m_stop, m_close}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }

    auto *times = new QHBoxLayout;
    times->addWidget(m_total);
    times->addStretch();
    times->addWidget(m_elapsed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(times);
    layout->addWidget(m_slider);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_pause, &QPushButton::clicked, this, &PlayDialog::togglePause);
    connect(m_stop, &QPushButton::clicked, this, &PlayDialog::requestStop);
    connect(m_close, &QPushButton::clicked, this, &PlayDialog::requestStop);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &PlayDialog::refreshLabels);
}

void PlayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred horizontally on the screen, 10 pixels from its top.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + 10);
    }
    m_timer.start();
}

void PlayDialog::progress(uint32_t total, uint32_t elapsed)
{
    // The thread reports every pass; while earlier reports still wait in
    // the queue, newer ones are dropped rather than piled up.
    if (m_pendingReports.fetch_add(1) > 0) {
        m_pendingReports.fetch_sub(1);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, total, elapsed] {
            m_pendingReports.fetch_sub(1);
            showProgress(total, elapsed);
        },
        Qt::QueuedConnection);
}

void PlayDialog::performanceOver()
{
    QMetaObject::invokeMethod(
        this, [this] { finish(); }, Qt::QueuedConnection);
}

void PlayDialog::showProgress(uint32_t total, uint32_t elapsed)
{
    m_totalTime = total;
    m_elapsedTime = elapsed;
    m_slider->setRange(0, static_cast<int>(std::min<uint32_t>(total, INT_MAX)));
    m_slider->setValue(static_cast<int>(std::min<uint32_t>(elapsed, INT_MAX)));
}

void PlayDialog::refreshLabels()
{
    m_total->setText(QStringLiteral("总时间:") + formatTime(m_totalTime));
    m_elapsed->setText(QStringLiteral("已用时:") + formatTime(m_elapsedTime));
}

void PlayDialog::togglePause()
{
    const bool pause = !m_player.isPaused();
    m_player.setPaused(pause);
    m_pause->setText(pause ? QStringLiteral("继续") : QStringLiteral("暂停"));
    m_pause->setAccessibleName(m_pause->text());
}

bool PlayDialog::paused() const { return m_player.isPaused(); }

void PlayDialog::requestStop() { m_player.stop(); }

void PlayDialog::finish()
{
    // The thread has made its last call to the view; it only has to return.
    m_player.wait();
    m_finished = true;
    m_timer.stop();
    refreshLabels();
    QDialog::accept();
}

void PlayDialog::reject()
{
    // Esc while playing is a stop request; the end closes the dialog.
    if (m_finished)
        QDialog::reject();
    else
        requestStop();
}

void PlayDialog::closeEvent(QCloseEvent *event)
{
    if (m_finished) {
        QDialog::closeEvent(event);
        return;
    }
    requestStop();
    event->ignore();
}

} // namespace melonta
