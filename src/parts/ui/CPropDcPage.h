#pragma once
// The appearance page of the part property sheet: text, colours, line
// width, font (or picture) of the sheet's working copy, with a preview.
// Which controls open follows the part's capability bits. Every change goes
// into the working copy at once; the document's part is not touched.

#include "document/LogFont.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace melonta {

class NoteInputEdit;
class PictureStore;
class ScorePart;

class CPropDcPage final : public QWidget {
    Q_OBJECT
public:
    // The filter entries of the picture chooser and the one preselected.
    static QStringList pictureFilters();
    static constexpr int kPreselectedPictureFilter = 7;

    CPropDcPage(ScorePart &workingCopy, PictureStore &pictures, int32_t pageHeight, QWidget *parent = nullptr);

    bool modified() const { return m_modified; }

    // What the colour buttons do once a colour is chosen.
    void setTextColour(uint32_t colour);
    void setLineColour(uint32_t colour);
    // What the font button does once a font record is chosen.
    void applyFont(const LogFont &font);
    // What the picture button does once a file is chosen: the file goes
    // into the document's pictures at once and its key into the working
    // copy. A file that cannot be read or decoded is refused with a message
    // and changes nothing. Answers whether the picture was taken.
    bool choosePictureFile(const QString &path);

    NoteInputEdit *textField() const { return m_text; }
    QLabel *textLabel() const { return m_textLabel; }
    QPushButton *textColourButton() const { return m_textColour; }
    QPushButton *lineColourButton() const { return m_lineColour; }
    QSpinBox *lineWidthBox() const { return m_lineWidth; }
    QPushButton *fontButton() const { return m_font; }
    // The note-input buttons (quarter .. sixty-fourth) and code input.
    const std::array<QAbstractButton *, 6> &noteButtons() const { return m_noteButtons; }
    QWidget *preview() const { return m_preview; }

signals:
    void changed();

private:
    void markModified();
    void showColours();
    void textFieldFont();
    void fontButtonClicked();
    void chooseColour(bool text);

    ScorePart &m_part;
    PictureStore &m_pictures;
    bool m_modified = false;
    QLabel *m_textLabel;
    NoteInputEdit *m_text;
    QPushButton *m_textColour;
    QSpinBox *m_lineWidth;
    QPushButton *m_lineColour;
    QPushButton *m_font;
    std::array<QAbstractButton *, 6> m_noteButtons{};
    QWidget *m_preview;
};

} // namespace melonta
