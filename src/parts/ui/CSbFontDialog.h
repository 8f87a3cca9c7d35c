#pragma once
// The note-font dialog: size, style and effects as in the ordinary font
// dialog, but the face is one of the three notation fonts, offered by their
// user names. Used for notation parts and for the default part note font.

#include "document/LogFont.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace melonta {

class CSbFontDialog final : public QDialog {
    Q_OBJECT
public:
    CSbFontDialog(const LogFont &font, QWidget *parent = nullptr);

    // The list entry a face name opens on: 0 for a name shorter than eight
    // characters, else its eighth character as a digit 0-2; -1 (no entry)
    // for any other eighth character.
    static int faceEntryOf(const QString &face);
    // "Melonta", "Melonta1", "Melonta2" for entries 0, 1, 2.
    static QString faceOfEntry(int entry);

    // The record as the controls describe it now: the start record with
    // size, style, effects and (when an entry is chosen) the face replaced.
    LogFont font() const;

    QComboBox *faceList() const { return m_faces; }
    QSpinBox *sizeBox() const { return m_size; }
    QComboBox *styleList() const { return m_style; }
    QCheckBox *strikeOutBox() const { return m_strikeOut; }
    QCheckBox *underlineBox() const { return m_underline; }

private:
    LogFont m_start;
    QComboBox *m_faces;
    QSpinBox *m_size;
    QComboBox *m_style;
    QCheckBox *m_strikeOut;
    QCheckBox *m_underline;
};

} // namespace melonta
