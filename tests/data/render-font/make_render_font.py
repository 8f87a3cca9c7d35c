#!/usr/bin/python3
"""Builds render-test.ttf: a tiny font under the notation family name with
block-shaped glyphs, so drawing tests can check exact pixel rows without the
real notation fonts.

Metrics: 1000 units per em, ascent 800, descent 200, so at a pixel size of
20 the line is 20 pixels high with the baseline 16 pixels below its top.

Glyphs:
  U+000D, U+000A  line-end marks: a square 500 wide from the baseline up
  U+0031 "1"      a block filling its whole 1000-unit advance and line
  U+0020          an empty 500-unit advance
  U+8F11          connector: a bar 1000 wide from 300 to 500 above the baseline
Run with /usr/bin/python3 (Debian's fontTools)."""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def notdef():
    pen = TTGlyphPen(None)
    for (x0, y0, x1, y1), clockwise in (((50, 0, 450, 700), True), ((100, 50, 400, 650), False)):
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not clockwise:
            pts.reverse()
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def build(path):
    order = [".notdef", "cr", "lf", "space", "block", "connector"]
    cmap = {0x0D: "cr", 0x0A: "lf", 0x20: "space", 0x31: "block", 0x8F11: "connector"}
    glyphs = {
        ".notdef": notdef(),
        "cr": rect(100, 0, 600, 500),
        "lf": rect(100, 0, 600, 500),
        "space": TTGlyphPen(None).glyph(),
        "block": rect(0, -200, 1000, 800),
        "connector": rect(0, 300, 1000, 500),
    }
    advances = {".notdef": 500, "cr": 700, "lf": 700, "space": 500, "block": 1000, "connector": 1000}

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({g: (advances[g], 0) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=0)
    names = {"familyName": "Melonta", "styleName": "Regular", "uniqueFontIdentifier": "Melonta render test",
             "fullName": "Melonta", "version": "Version 1.0", "psName": "Melonta-Regular"}
    fb.setupNameTable(names, windows=True, mac=True)
    fb.setupOS2(version=4, sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
                fsType=0, fsSelection=0x40 | 0x80)
    fb.setupPost()
    fb.save(path)


if __name__ == "__main__":
    os.environ.setdefault("SOURCE_DATE_EPOCH", "0")
    build(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "render-test.ttf"))
