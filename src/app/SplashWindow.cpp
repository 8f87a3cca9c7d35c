/*
 * Shows a picture drawn by the program itself, in a frameless, always-on-top window centred on the
 * primary screen. The window closes through finish(), either when the single-shot timer runs out
 * or when the application-wide event filter sees the first key or mouse press. finish() runs once:
 * it stops the timer, removes the filter, repaints the widget given at construction (held by a
 * QPointer, so a destroyed one is skipped), emits closed() and closes. WA_DeleteOnClose then
 * deletes the window.
 */
#include "app/SplashWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace melonta {

SplashWindow::SplashWindow(QWidget *toRepaint)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_picture(picture())
    , m_toRepaint(toRepaint)
{
    // close() in finish() deletes this window, so callers should not keep a plain pointer to it
    // after closed().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("splashWindow"));
    // The window takes the pixmap's 480×280 size.
    setFixedSize(m_picture.size());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::finish);
    m_timer.start(kShowMilliseconds);
    // The filter is installed on the application, so presses in any window reach it.
    qApp->installEventFilter(this);
}

SplashWindow::~SplashWindow()
{
    // qApp may already be gone when the splash is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

QPixmap SplashWindow::picture()
{
    QPixmap pixmap(480, 280);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pixmap.height());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x0b, 0x2a, 0x4a));
    p.fillRect(pixmap.rect(), sky);

    // Five staff-like lines with a few numbered notes on them.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.5));
    for (int i = 0; i < 5; ++i)
        p.drawLine(30, 170 + i * 12, 450, 170 + i * 12);
    QFont digits(QStringLiteral("DejaVu Serif"));
    digits.setPixelSize(30);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(QColor(0xff, 0xd8, 0x6b));
    const char *notes = "1 2 3 5 | 6 5 3 -";
    p.drawText(QRect(30, 150, 420, 50), Qt::AlignCenter, QString::fromLatin1(notes));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(48);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, pixmap.width(), 60), Qt::AlignCenter, QStringLiteral("Melonta"));
    QFont subtitle(QStringLiteral("Noto Sans CJK SC"));
    subtitle.setPixelSize(20);
    p.setFont(subtitle);
    p.drawText(QRect(0, 100, pixmap.width(), 30), Qt::AlignCenter, QStringLiteral("简谱编辑器"));
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    p.drawRect(pixmap.rect().adjusted(1, 1, -2, -2));
    return pixmap;
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        // Once finished, events pass through unchanged.
        if (!m_finished) {
            // A key press is preceded by its shortcut override; swallowing
            // both keeps the key from reaching menus and the score view.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // The press only closes the splash; returning true keeps it from its target.
            finish();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::finish()
{
    // The timer and a press can both reach here; only the first call acts.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    qApp->removeEventFilter(this);
    if (m_toRepaint)
        m_toRepaint->update();
    emit closed();
    close();
}

} // namespace melonta
