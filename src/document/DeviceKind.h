#pragma once
// Where a drawing routine is painting. Marks that only help while editing
// (line-end marks, selection inversion, grid) appear on the screen only.

namespace melonta {

enum class DeviceKind {
    Screen, // the score view's off-screen bitmap
    Printer, // printing and print preview
    Export, // image export and clipboard copy
};

} // namespace melonta
