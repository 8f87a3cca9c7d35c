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
    LockKeys keys;
    const struct {
        const char *name;
        bool LockKeys::*flag;
    } indicators[] = {{"Caps Lock", &LockKeys::caps}, {"Num Lock", &LockKeys::num}, {"Scroll Lock", &LockKeys::scroll}};
    for (const auto &indicator : indicators) {
        const Atom atom = XInternAtom(display, indicator.name, True);
        Bool on = False;
        if (atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            keys.*indicator.flag = on;
    }
    return keys;
#else
    return std::nullopt;
#endif
}

} // namespace melonta
