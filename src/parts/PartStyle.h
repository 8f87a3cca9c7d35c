#pragma once
// Bits of a part's style word. The low byte holds the selection-frame bits
// the interaction code sets; the bits above describe what the part is and
// how it is drawn. Every bit is stored in score files.

#include <cstdint>

namespace melonta::PartStyle {

constexpr uint32_t DottedLine = 0x02; // selection frame shown
constexpr uint32_t ResizeOutside = 0x10; // handles outside the rect; means "selected"
constexpr uint32_t SelectedBits = DottedLine | ResizeOutside;

constexpr uint32_t Locked = 0x100;
constexpr uint32_t HasLine = 0x200;
constexpr uint32_t HasText = 0x400;
constexpr uint32_t HasSymbolText = 0x800;
constexpr uint32_t HasPicture = 0x1000;
constexpr uint32_t FixedText = 0x2000;
constexpr uint32_t FrontLayer = 0x4000;
constexpr uint32_t BackLayer = 0x8000;
constexpr uint32_t PageTemplate = 0x20000;
constexpr uint32_t Distributed = 0x40000;
constexpr uint32_t Vertical = 0x80000;

constexpr bool isSelected(uint32_t style) { return (style & ResizeOutside) != 0; }

} // namespace melonta::PartStyle
