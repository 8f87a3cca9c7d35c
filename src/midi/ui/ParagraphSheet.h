#pragma once
// The paragraph properties sheet on the selected cells: a layout page (line
// and column spacing) and a play settings page (channel, instrument, volume,
// balance, tempo, transposition). A control whose value differs among the
// cells starts disabled; a click on it enables it. OK writes the enabled
// controls of each page that was opened and ends in one undo step.

#include "view/editing/ParagraphSettings.h"

#include <QDialog>
#include <QWidget>
#include <vector>

class QComboBox;
class QSpinBox;
class QTabWidget;

namespace melonta {

class CMelontaView;

// One page: its controls in the order a click tries them.
class ParagraphPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool modified() const { return m_modified; }
    bool opened() const { return m_opened; }

signals:
    void changed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Enables the first disabled control under the point; true when one was.
    bool enableControlAt(const QPoint &point);
    virtual void afterEnabling() { }
    void markModified();

    std::vector<QWidget *> m_clickOrder;

private:
    bool m_modified = false;
    bool m_opened = false;
};

class LayoutPage final : public ParagraphPage {
    Q_OBJECT
public:
    explicit LayoutPage(const ParagraphSettings &values, QWidget *parent = nullptr);
    // The values shown and which of them OK writes.
    void collect(ParagraphSettings &values, std::array<bool, ParagraphSettings::LayoutFieldCount> &write) const;

    QComboBox *linePreset() const { return m_linePreset; }
    QSpinBox *lineValue() const { return m_lineValue; }
    QComboBox *columnPreset() const { return m_columnPreset; }
    QSpinBox *columnValue() const { return m_columnValue; }

private:
    void afterEnabling() override;
    void applyValueRules();

    QComboBox *m_linePreset;
    QSpinBox *m_lineValue;
    QComboBox *m_columnPreset;
    QSpinBox *m_columnValue;
};

class PlayPage final : public ParagraphPage {
    Q_OBJECT
public:
    explicit PlayPage(const ParagraphSettings &values, QWidget *parent = nullptr);
    void collect(ParagraphSettings &values, std::array<bool, ParagraphSettings::PlayFieldCount> &write) const;

    QComboBox *channel() const { return m_channel; }
    QComboBox *program() const { return m_program; }
    QSpinBox *volume() const { return m_volume; }
    QSpinBox *balance() const { return m_balance; }
    QSpinBox *tempo() const { return m_tempo; }
    QSpinBox *transpose() const { return m_transpose; }

private:
    QComboBox *m_channel;
    QComboBox *m_program;
    QSpinBox *m_volume;
    QSpinBox *m_balance;
    QSpinBox *m_tempo;
    QSpinBox *m_transpose;
};

class ParagraphSheet final : public QDialog {
    Q_OBJECT
public:
    ParagraphSheet(const ParagraphSettings &values, QWidget *parent = nullptr);

    LayoutPage *layoutPage() const { return m_layout; }
    PlayPage *playPage() const { return m_play; }
    QTabWidget *tabs() const { return m_tabs; }

    // Writes what the pages collected into the view's selected cells and
    // ends the edit (undo step, layout, parts following).
    void applyTo(CMelontaView &view) const;

    // Command 32838: enabled when caret and anchor differ.
    static bool canRun(const CMelontaView &view);
    static void run(CMelontaView &view, QWidget *parent);

private:
    ParagraphSettings m_values;
    QTabWidget *m_tabs;
    LayoutPage *m_layout;
    PlayPage *m_play;
};

} // namespace melonta
