#pragma once
// A window that handles some of the program's numbered commands (cmd::...).
// The main frame routes each menu, toolbar and accelerator command to the
// active score view first and asks it for the command's enabled and checked
// state whenever menus and toolbars are refreshed.

namespace melonta {

struct CommandState {
    bool handled = false; // false: the target does not know the command
    bool enabled = false;
    bool checked = false;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual CommandState commandState(int commandId) const = 0;
    // Runs the command; false when the target does not handle it.
    virtual bool runCommand(int commandId) = 0;
};

} // namespace melonta
