#pragma once
// Whether Caps Lock, Num Lock and Scroll Lock are on, for the status bar.
// Qt does not report lock states; on X11 the keyboard's indicators are read,
// elsewhere the answer is unknown.

#include <optional>

namespace melonta {

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

class LockKeyState final {
public:
    // std::nullopt when the platform cannot tell.
    static std::optional<LockKeys> query();
};

} // namespace melonta
