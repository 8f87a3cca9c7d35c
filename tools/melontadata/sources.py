"""Outline sources: Debian's DejaVu fonts and Noto Sans CJK SC."""

import os

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

DEJAVU = '/usr/share/fonts/truetype/dejavu'
NOTO_CJK = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'

# (file, font number in a collection, slant). Only fonts-dejavu-core and
# fonts-noto-cjk are required, so the italics of dynamics and tempo words are
# made by slanting the upright DejaVu Serif outlines.
FILES = {
    'sans': (os.path.join(DEJAVU, 'DejaVuSans.ttf'), None, 0.0),
    'sansb': (os.path.join(DEJAVU, 'DejaVuSans-Bold.ttf'), None, 0.0),
    'serif': (os.path.join(DEJAVU, 'DejaVuSerif.ttf'), None, 0.0),
    'serifi': (os.path.join(DEJAVU, 'DejaVuSerif.ttf'), None, 0.2),
    'serifbi': (os.path.join(DEJAVU, 'DejaVuSerif-Bold.ttf'), None, 0.2),
    'cjk': (NOTO_CJK, 2, 0.0),   # font 2 of the collection is the Simplified Chinese one
}


class SourceError(Exception):
    pass


class SourceFont:
    def __init__(self, key):
        path, number, self.slant = FILES[key]
        if not os.path.exists(path):
            raise SourceError(f"outline source {path} is missing (install fonts-dejavu-core and fonts-noto-cjk)")
        self.font = TTFont(path, fontNumber=number if number is not None else -1, lazy=True)
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.upm = self.font['head'].unitsPerEm
        self.cff = 'CFF ' in self.font
        if key == 'cjk':
            self.cap_height = 880.0
        else:
            self.cap_height = float(self.char_bounds('H')[3])

    def name(self, ch):
        try:
            return self.cmap[ord(ch)]
        except KeyError:
            raise SourceError(f"character U+{ord(ch):04X} is not in the outline source") from None

    def advance(self, ch):
        return self.glyphs[self.name(ch)].width

    def char_bounds(self, ch):
        bp = BoundsPen(self.glyphs)
        self.glyphs[self.name(ch)].draw(bp)
        return bp.bounds or (0, 0, 0, 0)

    def draw(self, pen, ch, scale, dx, dy):
        target = TransformPen(pen, (scale, 0, scale * self.slant, scale, dx, dy))
        if self.cff:
            # CFF outlines are cubic and counter-clockwise: convert to the
            # clockwise quadratic contours of TrueType.
            target = Cu2QuPen(target, max_err=1.0, reverse_direction=True)
        self.glyphs[self.name(ch)].draw(target)


_cache = {}


def source(key):
    if key not in _cache:
        _cache[key] = SourceFont(key)
    return _cache[key]
