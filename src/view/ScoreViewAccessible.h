#pragma once
// What assistive technology sees of a score view: a document named after
// what it shows, instead of an anonymous scroll area.

namespace melonta {

// Registers the accessibility factory for score views (once per process).
void installScoreViewAccessibility();

} // namespace melonta
