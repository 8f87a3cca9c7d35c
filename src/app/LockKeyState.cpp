#include "app/LockKeyState.h"

#include <QGuiApplication>

#if defined(MELONTA_HAVE_X11)
#include <X11/XKBlib.h>
#endif

namespace melonta {

std::optional<LockKeys> LockKeyState::query()
{
#if defined(MELONTA_HAVE_X11)
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // Indicators by name, since their bit positions differ between keyboards.
    // The names are looked up once per display (one round trip each).
    static Display *knownDisplay = nullptr;
    static Atom atoms[3] = {None, None, None};
    if (knownDisplay != display) {
        knownDisplay = display;
        const char *names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i)
            atoms[i] = XInternAtom(display, names[i], True);
    }
    bool LockKeys::*const flags[3] = {&LockKeys::caps, &LockKeys::num, &LockKeys::scroll};
    LockKeys keys;
    for (int i = 0; i < 3; ++i) {
        Bool on = False;
        if (atoms[i] != None && XkbGetNamedIndicator(display, atoms[i], nullptr, &on, nullptr, nullptr))
            keys.*flags[i] = on;
    }
    return keys;
#else
    return std::nullopt;
#endif
}

} // namespace melonta
