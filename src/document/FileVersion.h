#pragma once
// The version stamp score files and undo snapshots are written with; the
// readers of every record accept the older stamps as well.

#include <cstdint>

namespace melonta {

constexpr int32_t kCurrentFileVersion = 20160601;

} // namespace melonta
