"""Builds the notation fonts from the glyph table."""

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

from .canvas import Canvas
from .geometry import ASCENT, DESCENT, UPM
from . import recipes, icons  # noqa: F401  (icons registers its recipe)

# A fixed creation time keeps the font files byte-identical between builds.
FIXED_TIMESTAMP = 3786825600  # 2024-01-01 in seconds since 1904
VERSION = '1.000'


def _notdef():
    c = Canvas()
    c.rect(60, -DESCENT + 100, 540, ASCENT - 100)
    c.poly([(120, -DESCENT + 160), (120, ASCENT - 160), (480, ASCENT - 160), (480, -DESCENT + 160)], hole=True)
    return c, 600


def _tt_glyph(canvas):
    pen = TTGlyphPen(None)
    canvas.replay(pen)
    return pen.glyph()


def build_font(rows, variant, path):
    order = ['.notdef']
    glyphs = {}
    metrics = {}
    cmap = {}
    c, adv = _notdef()
    glyphs['.notdef'] = _tt_glyph(c)
    metrics['.notdef'] = (adv, 0)
    for row in sorted(rows, key=lambda r: r.code):
        name = f"uni{row.code:04X}"
        canvas, adv = recipes.build(row, variant)
        glyph = _tt_glyph(canvas)
        order.append(name)
        glyphs[name] = glyph
        cmap[row.code] = name
        metrics[name] = (int(adv), 0)

    fb = FontBuilder(UPM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font['glyf']
    hmtx = {}
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        lsb = g.xMin if g.numberOfContours else 0
        hmtx[name] = (metrics[name][0], lsb)
    fb.setupHorizontalMetrics(hmtx)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    family = variant.family
    fb.setupNameTable({
        'copyright': 'Melonta notation font. Digit, letter and sign outlines from the DejaVu fonts '
                     '(Bitstream Vera and DejaVu licence); Chinese character outlines from Noto Sans CJK SC '
                     '(SIL Open Font License 1.1).',
        'licenseDescription': 'The outlines taken from DejaVu keep the Bitstream Vera / DejaVu licence and '
                              'those taken from Noto Sans CJK the SIL Open Font License 1.1.',
        'familyName': family,
        'styleName': 'Regular',
        'uniqueFontIdentifier': f'{family}-Regular-{VERSION}',
        'fullName': family,
        'version': f'Version {VERSION}',
        'psName': f'{family}-Regular',
    }, windows=True, mac=True)
    fb.setupOS2(
        sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
        usWinAscent=ASCENT, usWinDescent=DESCENT,
        version=4, fsType=0, fsSelection=0x40 | 0x80,
        achVendID='MLNT', usWeightClass=400, usWidthClass=5,
        sxHeight=DIGIT_X_HEIGHT, sCapHeight=508,
    )
    fb.setupPost()
    fb.setupHead(unitsPerEm=UPM, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP,
                 fontRevision=float(VERSION))
    fb.font['head'].created = FIXED_TIMESTAMP
    fb.font['head'].modified = FIXED_TIMESTAMP
    fb.font.save(path)


DIGIT_X_HEIGHT = 380
