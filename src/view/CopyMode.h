#pragma once
// The score view's copy mode: while it is on the view shows a cross; a
// dragged rectangle copies that region of the score to the clipboard and a
// double-click copies the whole score, each ending the mode. A click
// without a drag is an ordinary click. The view forwards its mouse events
// here first.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QRubberBand;

namespace melonta {

class CMelontaView;
struct Box;

class CopyMode final : public QObject {
    Q_OBJECT
public:
    explicit CopyMode(CMelontaView &view);
    ~CopyMode() override;

    bool isOn() const { return m_on; }
    // The command: turning the mode on shows how to use it first.
    void toggle();
    void setOn(bool on);

    // Each answers whether the event was taken.
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool mouseDoubleClick(QMouseEvent *event);

    static QString hintText();
    static QString successText();
    static QString failureText();

signals:
    // The mode went on or off (command states follow).
    void changed(bool on);

private:
    void copy(const Box &region);

    CMelontaView &m_view;
    bool m_on = false;
    bool m_tracking = false;
    QPoint m_pressPoint;
    QPointer<QRubberBand> m_band;
};

} // namespace melonta
