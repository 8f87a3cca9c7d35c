#pragma once
// The position page of the part property sheet: where the working copy
// lies (counted from the first page's corner), its size, the lock, the text
// arrangement, the page template and which notes it follows. Choosing a
// follow mode also makes it the default of the kind at once.

#include <QWidget>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QSpinBox;

namespace melonta {

class ScorePart;

class CPropPosPage final : public QWidget {
    Q_OBJECT
public:
    // Wide enough for parts on any page and a little off the paper.
    static constexpr int kMinCoordinate = -100000;
    static constexpr int kMaxCoordinate = 1000000;

    explicit CPropPosPage(ScorePart &workingCopy, QWidget *parent = nullptr);

    bool modified() const { return m_modified; }

    QSpinBox *xBox() const { return m_x; }
    QSpinBox *yBox() const { return m_y; }
    QSpinBox *widthBox() const { return m_width; }
    QSpinBox *heightBox() const { return m_height; }
    QCheckBox *lockBox() const { return m_lock; }
    QCheckBox *distributedBox() const { return m_distributed; }
    QCheckBox *verticalBox() const { return m_vertical; }
    QCheckBox *pageTemplateBox() const { return m_pageTemplate; }
    // The eleven follow-mode buttons; a button's id is its mode.
    QButtonGroup *anchorButtons() const { return m_anchors; }

signals:
    void changed();

private:
    void markModified();

    ScorePart &m_part;
    bool m_modified = false;
    QSpinBox *m_x;
    QSpinBox *m_y;
    QSpinBox *m_width;
    QSpinBox *m_height;
    QCheckBox *m_lock;
    QCheckBox *m_distributed;
    QCheckBox *m_vertical;
    QCheckBox *m_pageTemplate;
    QButtonGroup *m_anchors;
};

} // namespace melonta
