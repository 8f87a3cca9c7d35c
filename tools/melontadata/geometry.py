"""Vertical geometry shared by every notation glyph (units per em 1000).

Every glyph of every notation font lies between DESCENT below and ASCENT
above the baseline, and the duration underlines sit at the same heights with
the same thickness in all glyphs, so neighbouring notes join into one beam."""

UPM = 1000
ASCENT = 900
DESCENT = 700

DIGIT_SCALE = 0.34          # DejaVu Sans digits (2048 units) at about half an em
DIGIT_HEIGHT = 508          # H: flat digit tops; round ones overshoot to 517
DIGIT_OVERSHOOT = 10        # round digits reach 10 above H and 10 below the baseline

# Octave dots (docs/glyphs.md, "Engraving"): a dot of 0.14 H, set off from the
# digit by more than its own diameter so a high 1 never reads as an "i".
DOT_RADIUS = 36
DOT_GAP = 92                # 0.18 H between the digit (top or baseline) and the nearest dot
DOT_STEP = 100              # centre to centre when dots are stacked
HIGH_DOT_FIRST = DIGIT_HEIGHT + DOT_GAP + DOT_RADIUS
LOW_DOT_FIRST = -DOT_GAP - DOT_RADIUS
LOW_DOT_BELOW_BEAM = 34     # from the lowest underline to the dot below it

UNDERLINE_THICKNESS = 40
UNDERLINE_FIRST_TOP = -50
UNDERLINE_STEP = 85


def underline_span(k):
    """(bottom, top) of underline k, counted from 1."""
    top = UNDERLINE_FIRST_TOP - UNDERLINE_STEP * (k - 1)
    return top - UNDERLINE_THICKNESS, top


def low_dot_first(durations):
    """Centre of the first low-octave dot: below the lowest underline."""
    if durations == 0:
        return LOW_DOT_FIRST
    return underline_span(durations)[0] - LOW_DOT_BELOW_BEAM - DOT_RADIUS


class Variant:
    """One of the three fonts: same glyphs, different horizontal spacing."""

    def __init__(self, family, display, spacing):
        self.family = family
        self.display = display
        self.spacing = spacing      # 1.0 normal, smaller is tighter

    def width(self, ink, pad):
        return int(round(ink + pad * self.spacing))

    @property
    def note_advance(self):
        return self.width(443, 180)


VARIANTS = [
    Variant('Melonta', 'normal', 1.0),
    Variant('Melonta1', 'compact', 0.55),
    Variant('Melonta2', 'dense', 0.2),
]
