#pragma once
// The mouse and keyboard gestures on page parts of one score view, in
// document coordinates and without the widget: a Ctrl rubber band selects
// parts, a rubber band with an armed palette symbol makes a part, a press on
// a part selects it and drags or resizes the whole selection (Esc or a right
// click puts everything back), arrow keys nudge, Delete deletes. The view
// forwards its events and draws overlay() on top of the page.

#include "document/Box.h"
#include "view/editing/PartCommands.h"

#include <QPointF>
#include <Qt>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace melonta {

class ScoreEditor;
class ScorePart;

class PartInteraction {
public:
    enum class Key { Delete, Enter, Left, Up, Right, Down, Other };

    explicit PartInteraction(ScoreEditor &editor);

    // What a Qt key code means to the parts.
    static Key keyOf(int qtKey);

    // A left press. handleSize is in document units. Answers whether the
    // parts took the press; otherwise the text gets the click too.
    bool press(const QPointF &point, bool control, bool shift, double handleSize);
    // Mouse move with the left button down; answers whether a gesture runs.
    bool move(const QPointF &point);
    // Left release; answers whether a gesture ended.
    bool release(const QPointF &point);
    // Esc or a right click during a gesture: every part back where it was.
    bool cancel();
    bool active() const { return m_mode != Mode::None; }

    // A key while parts are selected; answers whether the parts used it.
    // Arrow moves are recorded as one undo step by keyReleased.
    bool keyPressed(Key key);
    void keyReleased(Key key);
    // A character is about to be typed into the text: the parts let go of
    // their selection first.
    void textTyped();

    // Who opens a part's property sheet (the view hands it on to the
    // window); Enter on the current part and a double click call it.
    void setPropertiesOpener(std::function<void(ScorePart &)> opener) { m_openProperties = std::move(opener); }
    // A double click: the topmost part whose rectangle holds the point,
    // locked ones included, gets its property sheet. Answers whether a
    // part was there.
    bool doubleClick(const QPointF &point);

    // The cursor over a part's handle or body (parts in list order, locked
    // ones too), or nullopt away from every part.
    std::optional<Qt::CursorShape> cursorAt(const QPointF &point, double handleSize) const;

    // The rubber band (dashed) while one is dragged.
    void paintOverlay(QPainter &painter) const;
    std::optional<Box> rubberBand() const;

private:
    enum class Mode { None, SelectBand, CreateBand, Drag };
    void restoreStart();
    void selectionChanged();
    void showAnchorCells(const Box &rect);
    void clearAnchorCells();

    ScoreEditor &m_editor;
    Mode m_mode = Mode::None;
    QPointF m_origin;
    QPointF m_point;
    int m_handle = 0;
    ScorePart *m_dragged = nullptr;
    Box m_startRect;
    std::vector<std::pair<ScorePart *, Box>> m_startRects;
    bool m_nudged = false;
    bool m_ctrlFallback = false;
    bool m_shift = false;
    double m_handleSize = 4.0;
    std::function<void(ScorePart &)> m_openProperties;
};

} // namespace melonta
