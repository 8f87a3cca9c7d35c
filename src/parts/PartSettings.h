#pragma once
// What parts need from the user's settings: the default fonts of new parts
// and the remembered default anchor mode of every kind. The application
// installs an implementation over its settings store; until then a harmless
// in-memory default answers (built-in fonts, anchor mode 6).

#include "document/LogFont.h"

#include <cstdint>
#include <map>

namespace melonta {

class PartSettings {
public:
    virtual ~PartSettings() = default;

    // Font of new symbol and line parts.
    virtual LogFont defaultPartNoteFont() const = 0;
    // Font of new text and picture parts.
    virtual LogFont defaultPartTextFont() const = 0;
    // The remembered default anchor mode of a kind; 6 when none is stored.
    virtual int32_t defaultAnchorMode(int32_t kind) const = 0;
    virtual void setDefaultAnchorMode(int32_t kind, int32_t mode) = 0;

    // The installed settings. Asking before any are installed is a
    // programming error and stops the program with a message.
    static PartSettings &current();
    // Installs settings that outlive their use; answers the ones replaced
    // (nullptr at first) so a caller can put them back.
    static PartSettings *install(PartSettings *settings);

    // The fonts used when nothing is configured: a 20-point "Melonta" for
    // notes and a 30-point "宋体" for text, as the screen gives them.
    static LogFont builtInNoteFont();
    static LogFont builtInTextFont();
};

// Answers from memory: the built-in fonts and anchor mode 6 until one is
// set. For tests, tools and headless runs that must not write settings.
class InMemoryPartSettings final : public PartSettings {
public:
    LogFont defaultPartNoteFont() const override { return builtInNoteFont(); }
    LogFont defaultPartTextFont() const override { return builtInTextFont(); }
    int32_t defaultAnchorMode(int32_t kind) const override;
    void setDefaultAnchorMode(int32_t kind, int32_t mode) override;

private:
    std::map<int32_t, int32_t> m_modes;
};

} // namespace melonta
