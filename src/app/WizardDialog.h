#pragma once
// The new-score wizard's dialog: song information, performance, paper and
// margins, page number, and the fonts of the title block. It only collects
// the answers (WizardChoices); NewScoreWizard makes the title block. A new
// score offers it when the ShowGuide setting is on.

#include "document/LogFont.h"
#include "view/editing/NewScoreWizard.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace melonta {

class AppSettings;
class CChildFrame;
class CMainFrame;

class WizardDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFirstWizardDelayMs = 500;

    // Fonts come from, and the "do not show again" box and font buttons
    // write to, `settings`.
    explicit WizardDialog(AppSettings &settings, QWidget *parent = nullptr);

    WizardChoices choices() const;
    void setChoices(const WizardChoices &choices);

    // Control by id (the numbers of the dialog's fields), for tests.
    QWidget *control(int id) const;

    // After a new score's window was made: with ShowGuide on the wizard
    // opens over it (the first one of a run half a second later), and OK
    // gives the still untouched score its page format and title block. The
    // score is not marked modified by it.
    static void offerFor(CMainFrame *frame, CChildFrame *child);
    // What OK does to the score of a new window.
    static void applyTo(CChildFrame &child, const WizardChoices &choices, const AppSettings &settings);

private:
    void paperChosen(int index);
    void orientationChosen(bool landscape);
    void chooseFont(int slot);
    void readFields(WizardChoices &c) const;
    void showFields(const WizardChoices &c);

    AppSettings &m_settings;
    QLineEdit *m_title;
    QLineEdit *m_subtitle;
    QLineEdit *m_lyricist;
    QLineEdit *m_composer;
    QComboBox *m_accidental;
    QComboBox *m_keyNote;
    QComboBox *m_time;
    QComboBox *m_noteValue;
    QLineEdit *m_tempo;
    QLineEdit *m_description;
    QComboBox *m_paper;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QSpinBox *m_width;
    QSpinBox *m_height;
    std::array<QSpinBox *, 4> m_margins{};
    QCheckBox *m_pageNumber;
    QLineEdit *m_pageFormat;
    QCheckBox *m_dontShow;
    std::array<QPushButton *, WizardFont::Count> m_fontButtons{};
};

} // namespace melonta
