#include "output/InstalledFonts.h"

#include "document/FontMapping.h"
#include "document/UserMessages.h"
#include "parts/PartSettings.h"

#include <QFont>
#include <QFontDatabase>

namespace melonta {

namespace {

QString folded(const QString &face)
{
    // Face names are matched without regard to case, as the font system does.
    return face.toCaseFolded();
}

} // namespace

const QString &InstalledFonts::songTi()
{
    // A function-local static, built on the first call; every call returns a reference to the same
    // string.
    static const QString face = QStringLiteral("宋体");
    return face;
}

QString InstalledFonts::missingFaceMessage(const QString &face)
{
    return QStringLiteral("此简谱中使用的字体【") + face
           + QStringLiteral("】未安装,将被系统默认字体替代,由此可能导致格式混乱.");
}

const QStringList &InstalledFonts::songTiCandidates()
{
    // Serif (Song/Ming style) faces first; the sans face still draws every
    // Chinese character when no serif one is installed.
    static const QStringList faces = {
        QStringLiteral("Noto Serif CJK SC"),   QStringLiteral("Source Han Serif SC"),
        QStringLiteral("AR PL UMing CN"),      QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Source Han Sans SC"),  QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback"),
    };
    return faces;
}

// Starts from the built-in note record for faces isNotationFace accepts and from the built-in text
// record for any other face. The size goes into the height stored negated.
LogFont InstalledFonts::makeDefaultFont(const QString &face, int points)
{
    // The record of the face as the settings make it, with the height of the
    // requested size at 96 dots per inch.
    LogFont font = isNotationFace(face) ? PartSettings::builtInNoteFont() : PartSettings::builtInTextFont();
    font.setFaceName(face);
    font.height = -pointsToUnits(points);
    return font;
}

InstalledFonts::InstalledFonts()
{
    addFaces(QFontDatabase::families());
    m_songTiSubstitute = findSongTiSubstitute();
    if (!m_songTiSubstitute.isEmpty() && !m_installed.contains(folded(songTi()))) {
        QFont::removeSubstitutions(songTi());
        QFont::insertSubstitution(songTi(), m_songTiSubstitute);
    }
    m_notationFont = makeDefaultFont(QStringLiteral("Melonta"), 24);
    m_textFont = makeDefaultFont(songTi(), 12);
}

InstalledFonts::InstalledFonts(const QStringList &families)
{
    addFaces(families);
    m_songTiSubstitute = findSongTiSubstitute();
    m_notationFont = makeDefaultFont(QStringLiteral("Melonta"), 24);
    m_textFont = makeDefaultFont(songTi(), 12);
}

// Empty names and back-to-back repeats are skipped cheaply. The case-folded set then drops any
// later spelling of a face already listed, so "Arial" then "arial" lists only "Arial".
void InstalledFonts::addFaces(const QStringList &families)
{
    QString previous;
    for (const QString &face : families) {
        if (face.isEmpty() || face == previous)
            continue;
        previous = face;
        const QString key = folded(face);
        if (m_installed.contains(key))
            continue;
        m_installed.insert(key);
        m_faceList.append(face);
    }
}

// Empty when "宋体" is installed itself, or when none of the candidates is. Candidates are tried in
// list order, so the first installed one wins.
QString InstalledFonts::findSongTiSubstitute() const
{
    if (m_installed.contains(folded(songTi())))
        return QString();
    for (const QString &candidate : songTiCandidates()) {
        if (m_installed.contains(folded(candidate)))
            return candidate;
    }
    return QString();
}

bool InstalledFonts::isInstalled(const QString &face) const
{
    const QString key = folded(face);
    if (m_installed.contains(key))
        return true;
    return key == folded(songTi()) && !m_songTiSubstitute.isEmpty();
}

bool InstalledFonts::installed(const QString &face)
{
    // The cache is keyed by the exact spelling asked about, not the folded one, so each spelling
    // gets its own answer and its own first-time warning.
    const auto seen = m_seen.constFind(face);
    if (seen != m_seen.constEnd())
        return seen.value();
    const bool answer = isInstalled(face);
    m_seen.insert(face, answer);
    if (!answer)
        UserMessages::show(missingFaceMessage(face));
    return answer;
}

// The answer is dropped. Only the first question about a missing face shows the warning.
void InstalledFonts::reportMissing(const QString &face) { installed(face); }

} // namespace melonta
