#pragma once
// The start-up picture: shown centred while the main window comes up, gone
// after 1.5 s or at the first key or mouse press anywhere in the program.
// That first press only closes the picture; it does nothing else.

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace melonta {

class SplashWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 1500;

    // toRepaint is updated when the splash closes.
    explicit SplashWindow(QWidget *toRepaint = nullptr);
    ~SplashWindow() override;

    // The picture shown, drawn by the program itself.
    static QPixmap picture();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();

    QPixmap m_picture;
    QTimer m_timer;
    QPointer<QWidget> m_toRepaint;
    bool m_finished = false;
};

} // namespace melonta
