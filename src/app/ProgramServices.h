#pragma once
// What reading, drawing and typing a score needs from beside the program, set
// up the same way for the editor, the headless commands and the tools: the
// notation fonts registered, the glyph tables loaded, the settings loaded, and
// all of them installed as the process-wide services until destruction.

#include "document/GlyphTables.h"
#include "output/InstalledFonts.h"

#include <QStringList>

namespace melonta {

class ProgramServices {
public:
    ProgramServices();
    ~ProgramServices();
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    // The notation font files that could not be loaded; the caller tells the
    // user in its own way (message box or stderr).
    const QStringList &missingFontFiles() const { return m_missingFonts; }

    // Registers Melonta.ttf, Melonta1.ttf and Melonta2.ttf from `directory`;
    // answers the files that could not be loaded.
    static QStringList registerNotationFonts(const QString &directory);

private:
    QStringList m_missingFonts;
    GlyphTables m_glyphs;
    InstalledFonts m_fonts;
};

} // namespace melonta
