#pragma once
// Which font faces this system has, the two default fonts of new cells and
// the current input font. A score naming a face that is not installed gets
// one warning per face for the whole run; the text reader then uses "宋体".
// "宋体" itself is mapped to an installed CJK serif face and counts as
// installed when such a face exists.

#include "document/LogFont.h"
#include "document/TextServices.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace melonta {

class InstalledFonts final : public FontAvailability {
public:
    // The text face scores and settings name; mapped to a system face.
    static const QString &songTi(); // "宋体"
    // "此简谱中使用的字体【" + face + "】未安装,将被系统默认字体替代,由此可能导致格式混乱."
    static QString missingFaceMessage(const QString &face);
    // Installed faces tried, in order, to stand in for "宋体".
    static const QStringList &songTiCandidates();

    // Enumerates QFontDatabase::families() and maps "宋体".
    InstalledFonts();
    // For tests: exactly these faces are installed; "宋体" counts as
    // installed when one of songTiCandidates() is among them. Installs no
    // font substitution.
    explicit InstalledFonts(const QStringList &families);

    // Asks about a face: the first time a face is asked about and is not
    // installed, the warning is shown; later questions answer the same
    // without a message.
    bool installed(const QString &face);

    // FontAvailability: isInstalled asks silently; reportMissing shows the
    // warning unless the face has been asked about before.
    bool isInstalled(const QString &face) const override;
    void reportMissing(const QString &face) override;
    // The faces-seen memory lasts the whole run, so a second score using the
    // same missing face is not warned about again; nothing to forget.
    void forgetReported() override { }

    // The installed faces, in enumeration order without repeats.
    const QStringList &faces() const { return m_faceList; }
    // Adds every installed face to a list widget or combo box.
    template <typename ListControl> void listInto(ListControl &control) const
    {
        for (const QString &face : m_faceList)
            control.addItem(face);
    }
    // The face standing in for "宋体" (empty when none is installed).
    const QString &songTiSubstitute() const { return m_songTiSubstitute; }

    // 24-point "Melonta" and 12-point "宋体" at 96 dots per inch.
    const LogFont &defaultNotationFont() const { return m_notationFont; }
    const LogFont &defaultTextFont() const { return m_textFont; }
    // The font new cells take: the notation font until an input mode
    // switches it.
    const LogFont &currentInputFont() const { return m_currentIsText ? m_textFont : m_notationFont; }
    bool currentInputIsText() const { return m_currentIsText; }
    void useNotationInputFont() { m_currentIsText = false; }
    void useTextInputFont() { m_currentIsText = true; }

    // Builds a default font record: face at `points` with the rest of a
    // freshly created font's record.
    static LogFont makeDefaultFont(const QString &face, int points);

private:
    void addFaces(const QStringList &families);
    QString findSongTiSubstitute() const;

    QStringList m_faceList;
    QSet<QString> m_installed; // case-folded
    QHash<QString, bool> m_seen;
    QString m_songTiSubstitute;
    LogFont m_notationFont;
    LogFont m_textFont;
    bool m_currentIsText = false;
};

} // namespace melonta
