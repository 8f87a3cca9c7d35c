#pragma once
// Toolbar and menu images. Standard commands take the desktop theme's icon
// and fall back to a picture drawn here; the program's own commands always
// use their drawn picture. Note-mode buttons show the note their mode types,
// drawn with the notation font.

#include <QIcon>

namespace melonta {

class AppIcons final {
public:
    // The icon of a command id (cmd::...), or a null icon when it has none.
    static QIcon forCommand(int commandId);

    // The button of an input-mode command: the glyph that key "1" gives in
    // that duration (or the text "A" for normal text input), drawn from the
    // notation font; drawn by hand when the font or the keyboard map is
    // missing.
    static QIcon noteMode(int commandId);

    // The program's own icon (window icon, desktop entry).
    static QIcon application();

private:
    static QIcon drawn(int commandId);
};

} // namespace melonta
