"""Shape recipes: how each kind of glyph in the table is drawn.

Each recipe takes the table row and the font variant and returns the outline
(a Canvas) and the advance width."""

import math

from .canvas import Canvas, bezier
from .geometry import (ASCENT, DESCENT, DIGIT_HEIGHT, DIGIT_SCALE, DOT_RADIUS, DOT_STEP,
                       HIGH_DOT_FIRST, low_dot_first, underline_span)
from .sources import source


class RecipeError(Exception):
    pass


RECIPES = {}


def recipe(name):
    def register(fn):
        RECIPES[name] = fn
        return fn
    return register


def build(row, variant):
    fn = RECIPES.get(row.kind)
    if fn is None:
        raise RecipeError(f"{row.code:04X}: unknown recipe kind {row.kind!r}")
    try:
        return fn(row, variant)
    except (KeyError, ValueError, TypeError, AttributeError) as e:
        raise RecipeError(f"{row.code:04X}: bad recipe parameters for {row.kind!r} ({e})") from None


# -- helpers ------------------------------------------------------------------

def underlines(c, count, width):
    for k in range(1, count + 1):
        bottom, top = underline_span(k)
        c.rect(0, bottom, width, top)


def text(c, font_key, string, x, y, scale):
    """Draws a string from an outline source; returns its advance."""
    src = source(font_key)
    pen = c.pen()
    for ch in string:
        if ch != ' ':
            src.draw(pen, ch, scale, x, y)
        x += src.advance(ch) * scale
    return x


def text_ink(font_key, string, scale):
    """(xmin, ymin, xmax, ymax) of a string drawn at the origin."""
    c = Canvas()
    text(c, font_key, string, 0, 0, scale)
    return c.bounds() or (0, 0, 0, 0)


def centred_text(c, font_key, string, cx, y, scale):
    x0, _, x1, _ = text_ink(font_key, string, scale)
    text(c, font_key, string, cx - (x0 + x1) / 2, y, scale)


def octave_dots(c, cx, octave, durations, radius=DOT_RADIUS, first_high=HIGH_DOT_FIRST, step=DOT_STEP):
    if octave > 0:
        for i in range(octave):
            c.circle(cx, first_high + i * step, radius)
    elif octave < 0:
        first = low_dot_first(durations)
        for i in range(-octave):
            c.circle(cx, first - i * step, radius)


def accent_mark(c, cx, y0, size=1.0):
    c.stroke([(cx - 85 * size, y0 + 150 * size), (cx + 85 * size, y0 + 75 * size),
              (cx - 85 * size, y0)], 30 * size)


def fermata_mark(c, cx, y0, size=1.0):
    r_out, r_in = 130 * size, 100 * size
    pts_out = [(cx + r_out * math.cos(math.pi * i / 16), y0 + r_out * math.sin(math.pi * i / 16)) for i in range(17)]
    pts_in = [(cx + r_in * math.cos(math.pi * i / 16), y0 + r_in * math.sin(math.pi * i / 16)) for i in range(17)]
    c.poly(pts_out + pts_in[::-1])
    c.circle(cx, y0 + 35 * size, 30 * size)


# -- notes ----------------------------------------------------------------------

@recipe('note')
def note(row, v):
    n = row.int_param('n')
    octave = row.int_param('oct')
    dur = row.int_param('dur')
    deco = row.param('deco', '')
    small = row.param('size') == 'small'
    c = Canvas()
    scale = 0.22 if small else DIGIT_SCALE
    digit_box = 1303 * scale
    if small:
        adv = v.width(digit_box, 130)
    elif deco == 'paren':
        adv = v.width(digit_box + 230, 180)
    else:
        adv = v.note_advance
    cx = adv / 2
    text(c, 'sans', str(n), cx - digit_box / 2, 0, scale)
    if n != 0:
        if small:
            octave_dots(c, cx, octave, dur, radius=26, first_high=398, step=80)
        else:
            octave_dots(c, cx, octave, dur)
    if deco == 'paren':
        for ch, x in (('(', cx - digit_box / 2 - 110), (')', cx + digit_box / 2 - 5)):
            text(c, 'sans', ch, x, 45, 0.26)
    elif deco == 'fermata':
        fermata_mark(c, cx, 620)
    elif deco == 'accent':
        accent_mark(c, cx, 640)
    elif deco:
        raise ValueError(f"unknown decoration {deco}")
    underlines(c, dur, adv)
    return c, adv


@recipe('dash')
def dash(row, v):
    c = Canvas()
    adv = v.note_advance
    c.rect(adv * 0.22, 230, adv * 0.78, 276)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


@recipe('augdot')
def augdot(row, v):
    c = Canvas()
    adv = v.width(200, 120)
    c.circle(adv / 2, 240, 42)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


@recipe('connector')
def connector(row, v):
    c = Canvas()
    adv = v.width(160, 100)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


@recipe('beat')
def beat(row, v):
    c = Canvas()
    adv = v.note_advance
    style = row.param('style', 'cross')
    if style == 'ghost':
        centred_text(c, 'sans', 'x', adv / 2, 0, 0.3)
    else:
        centred_text(c, 'sans', 'X', adv / 2, 0, DIGIT_SCALE)
        if style == 'accent':
            accent_mark(c, adv / 2, 640)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


@recipe('paren')
def paren(row, v):
    c = Canvas()
    adv = v.width(200, 80)
    centred_text(c, 'sans', '(' if row.param('side') == 'open' else ')', adv / 2, 60, 0.3)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


@recipe('space')
def space(row, v):
    return Canvas(), int(round(v.note_advance / 2))


# -- bar lines, accidentals, signatures -----------------------------------------------

BAR_BOTTOM, BAR_TOP = -60, 600


@recipe('bar')
def bar(row, v):
    style = row.param('style')
    c = Canvas()
    thin, thick = 36, 100
    if style in ('single', 'dashed'):
        adv = v.width(thin, 200)
        x = adv / 2 - thin / 2
        if style == 'single':
            c.rect(x, BAR_BOTTOM, x + thin, BAR_TOP)
        else:
            y = BAR_BOTTOM
            while y < BAR_TOP:
                c.rect(x, y, x + thin, min(y + 80, BAR_TOP))
                y += 130
    elif style == 'thick':
        adv = v.width(thick, 200)
        c.rect(adv / 2 - thick / 2, BAR_BOTTOM, adv / 2 + thick / 2, BAR_TOP)
    elif style == 'double':
        adv = v.width(2 * thin + 60, 200)
        x = adv / 2 - thin - 30
        c.rect(x, BAR_BOTTOM, x + thin, BAR_TOP)
        c.rect(x + thin + 60, BAR_BOTTOM, x + 2 * thin + 60, BAR_TOP)
    elif style in ('final', 'repstart', 'repend'):
        dots = style != 'final'
        ink = thin + 50 + thick + (120 if dots else 0)
        adv = v.width(ink, 200)
        x = adv / 2 - ink / 2
        # drawn as a closing sign (thin, thick), mirrored for the repeat start
        part = Canvas()
        if dots:
            part.circle(x + 40, 170, 40)
            part.circle(x + 40, 370, 40)
            x += 120
        part.rect(x, BAR_BOTTOM, x + thin, BAR_TOP)
        part.rect(x + thin + 50, BAR_BOTTOM, x + thin + 50 + thick, BAR_TOP)
        if style == 'repstart':
            c.add(part, mirror_about=adv / 2)
        else:
            c.add(part)
    else:
        raise ValueError(f"unknown bar style {style}")
    return c, adv


ACCIDENTALS = {'sharp': '\u266F', 'flat': '\u266D', 'natural': '\u266E'}


@recipe('accidental')
def accidental(row, v):
    kind = row.param('type')
    c = Canvas()
    scale = 0.3
    if kind in ACCIDENTALS:
        x0, _, x1, _ = text_ink('sans', ACCIDENTALS[kind], scale)
        adv = v.width(x1 - x0, 120)
        centred_text(c, 'sans', ACCIDENTALS[kind], adv / 2, 60, scale)
    elif kind == 'dflat':
        x0, _, x1, _ = text_ink('sans', '\u266D', scale)
        w = x1 - x0
        adv = v.width(2 * w - 20, 120)
        text(c, 'sans', '\u266D', adv / 2 - w + 10 - x0, 60, scale)
        text(c, 'sans', '\u266D', adv / 2 - 10 - x0, 60, scale)
    elif kind == 'dsharp':
        adv = v.width(240, 120)
        cx, cy, r = adv / 2, 260, 110
        c.segment((cx - r, cy - r), (cx + r, cy + r), 48)
        c.segment((cx - r, cy + r), (cx + r, cy - r), 48)
        for sx in (-1, 1):
            for sy in (-1, 1):
                c.rect(cx + sx * r - 40, cy + sy * r - 40, cx + sx * r + 40, cy + sy * r + 40)
    else:
        raise ValueError(f"unknown accidental {kind}")
    return c, adv


@recipe('timesig')
def timesig(row, v):
    num, den = row.param('num'), row.param('den')
    scale = 0.22
    w = max(len(num), len(den)) * 1303 * scale
    adv = v.width(w + 60, 120)
    c = Canvas()
    centred_text(c, 'sans', den, adv / 2, -40, scale)
    centred_text(c, 'sans', num, adv / 2, 380, scale)
    c.rect(adv / 2 - w / 2 - 20, 318, adv / 2 + w / 2 + 20, 350)
    return c, adv


@recipe('keyone')
def keyone(row, v):
    c = Canvas()
    adv = v.width(1303 * DIGIT_SCALE, 120)
    text(c, 'sans', '1', (adv - 1303 * DIGIT_SCALE) / 2, 0, DIGIT_SCALE)
    return c, adv


@recipe('tempodigit')
def tempodigit(row, v):
    c = Canvas()
    scale = 0.3
    adv = v.width(1303 * scale, 40)
    text(c, 'sans', str(row.int_param('n')), (adv - 1303 * scale) / 2, 0, scale)
    return c, adv


@recipe('tempo')
def tempo(row, v):
    kind = row.param('note')
    c = Canvas()
    adv = v.width(360 if kind in ('eighth', 'dottedquarter') else 280, 120)
    hx, hy = adv / 2 - 40 if kind in ('eighth', 'dottedquarter') else adv / 2, 80
    rx, ry, tilt = 105, 75, math.radians(20)
    c.ellipse(hx, hy, rx, ry, tilt)
    if kind == 'half':
        c.ellipse(hx, hy, rx * 0.62, ry * 0.45, tilt, hole=True)
    stem_x = hx + rx * 0.92
    c.rect(stem_x - 30, hy + 10, stem_x, 620)
    if kind == 'eighth':
        c.curve((stem_x - 15, 620), (stem_x + 20, 520), (stem_x + 160, 470), (stem_x + 90, 300), 40, taper=14)
    if kind == 'dottedquarter':
        c.circle(stem_x + 80, hy, 34)
    return c, adv


@recipe('label')
def label(row, v):
    font = row.param('font', 'sans')
    string = row.param('text')
    height = float(row.param('height', 400))
    y = float(row.param('y', 0))
    src = source(font)
    scale = height / src.cap_height
    x0, _, x1, _ = text_ink(font, string, scale)
    adv = v.width(x1 - x0, 140)
    c = Canvas()
    text(c, font, string, (adv - (x1 - x0)) / 2 - x0, y, scale)
    return c, adv


# -- marks and named shapes ---------------------------------------------------------------

def mark_shape(c, kind, cx, y0):
    """A performance mark drawn with its foot at y0, centred on cx."""
    if kind == 'accent':
        accent_mark(c, cx, y0)
    elif kind == 'staccato':
        c.poly([(cx - 38, y0 + 170), (cx + 38, y0 + 170), (cx, y0)])
    elif kind == 'staccatodot':
        c.circle(cx, y0 + 60, 34)
    elif kind == 'tenuto':
        c.rect(cx - 100, y0 + 40, cx + 100, y0 + 76)
    elif kind == 'fermata':
        fermata_mark(c, cx, y0)
    elif kind == 'marcato':
        c.stroke([(cx - 80, y0), (cx, y0 + 170), (cx + 80, y0)], 34)
    elif kind == 'trill':
        scale = 200 / source('serifbi').cap_height
        centred_text(c, 'serifbi', 'tr', cx, y0, scale)
    elif kind == 'mordent':
        zigzag(c, cx, y0 + 80, with_bar=False)
    elif kind == 'upbow':
        c.stroke([(cx - 70, y0 + 180), (cx, y0), (cx + 70, y0 + 180)], 26)
    elif kind == 'downbow':
        c.rect(cx - 85, y0 + 140, cx + 85, y0 + 180)
        c.rect(cx - 85, y0, cx - 61, y0 + 180)
        c.rect(cx + 61, y0, cx + 85, y0 + 180)
    elif kind == 'harmonic':
        c.ring(cx, y0 + 80, 58, 34)
    elif kind == 'pizz':
        c.rect(cx - 80, y0 + 72, cx + 80, y0 + 104)
        c.rect(cx - 16, y0, cx + 16, y0 + 176)
    elif kind == 'tremolo':
        for i in range(3):
            y = y0 + 20 + i * 60
            c.segment((cx - 70, y), (cx + 70, y + 50), 26)
    elif kind == 'vibrato':
        wave(c, cx - 110, cx + 110, y0 + 80, 30, 3)
    elif kind == 'ban':
        c.segment((cx - 70, y0), (cx + 70, y0 + 140), 26)
        c.segment((cx - 70, y0 + 140), (cx + 70, y0), 26)
    elif kind == 'yan':
        c.ring(cx, y0 + 70, 70, 46)
    elif kind == 'touyan':
        c.ring(cx, y0 + 70, 70, 46)
        c.circle(cx, y0 + 70, 24)
    else:
        raise ValueError(f"unknown mark {kind}")


def zigzag(c, cx, y, with_bar):
    pts = [(cx - 150, y), (cx - 90, y + 80), (cx - 30, y), (cx + 30, y + 80), (cx + 90, y), (cx + 150, y + 80)]
    c.stroke(pts, 28)
    if with_bar:
        c.rect(cx - 14, y - 60, cx + 14, y + 140)


def wave(c, x0, x1, y, amp, periods):
    steps = 12 * periods
    pts = [(x0 + (x1 - x0) * i / steps, y + amp * math.sin(2 * math.pi * periods * i / steps)) for i in range(steps + 1)]
    c.stroke(pts, 26)


@recipe('mark')
def mark(row, v):
    # Attached marks take no room of their own: they are drawn over the
    # glyph before them, centred on a note-sized box to the left.
    c = Canvas()
    mark_shape(c, row.param('type'), -v.note_advance / 2, 640)
    return c, 0


SHAPE_MARKS = {'upbow', 'downbow', 'harmonic', 'pizz', 'tremolo', 'ban', 'yan', 'touyan'}


@recipe('shape')
def shape(row, v):
    name = row.param('name')
    c = Canvas()
    adv = v.width(320, 160)
    cx = adv / 2
    if name in SHAPE_MARKS:
        # the performance marks, larger than when they sit over a note
        mark = Canvas()
        mark_shape(mark, name, 0, 0)
        mark.replay(c.pen((1.6, 0, 0, 1.6, cx, 100)))
    elif name == 'beatmark':
        adv = v.width(40, 120)
        c.rect(adv / 2 - 15, 640, adv / 2 + 15, 880)
    elif name == 'breath':
        c.stroke([(cx - 80, 760), (cx, 480), (cx + 80, 760)], 36)
    elif name == 'caesura':
        c.segment((cx - 110, 420), (cx - 10, 740), 34)
        c.segment((cx + 10, 420), (cx + 110, 740), 34)
    elif name == 'fermata':
        fermata_mark(c, cx, 120, size=1.6)
    elif name == 'segno':
        scale = 460 / source('serif').cap_height
        centred_text(c, 'serif', 'S', cx, 20, scale)
        c.segment((cx - 140, 40), (cx + 140, 460), 34)
        c.circle(cx - 130, 200, 32)
        c.circle(cx + 130, 300, 32)
    elif name == 'coda':
        adv = v.width(440, 160)
        cx = adv / 2
        c.ring(cx, 250, 160, 126)
        c.rect(cx - 220, 234, cx + 220, 266)
        c.rect(cx - 16, 30, cx + 16, 470)
    elif name in ('mordent', 'invmordent'):
        adv = v.width(340, 160)
        zigzag(c, adv / 2, 200, with_bar=name == 'invmordent')
    elif name == 'turn':
        adv = v.width(420, 160)
        scale = 0.42
        centred_text(c, 'sans', '\u223D', adv / 2, 0, scale)
    elif name in ('slideup', 'slidedown'):
        if name == 'slideup':
            c.curve((cx - 130, 100), (cx - 40, 110), (cx + 60, 200), (cx + 130, 420), 34)
        else:
            c.curve((cx - 130, 420), (cx - 40, 410), (cx + 60, 320), (cx + 130, 100), 34)
    elif name == 'sanban':
        scale = 500 / source('cjk').cap_height
        centred_text(c, 'cjk', '\u30B5', cx, 0, scale)
    elif name == 'flutter':
        for angle in (90, 30, 150):
            a = math.radians(angle)
            c.segment((cx - 130 * math.cos(a), 250 - 130 * math.sin(a)),
                      (cx + 130 * math.cos(a), 250 + 130 * math.sin(a)), 30)
    elif name == 'gliss':
        adv = v.width(440, 160)
        pts = []
        for i in range(37):
            t = i / 36
            x, y = 40 + 360 * t, 80 + 360 * t
            off = 40 * math.sin(2 * math.pi * 3 * t)
            pts.append((x + off * 0.7, y - off * 0.7))
        c.stroke(pts, 26)
    elif name == 'vibrato':
        adv = v.width(440, 160)
        wave(c, 20, adv - 20 - 160 * v.spacing, 250, 40, 3)
    elif name in ('graceslur_before', 'graceslur_after'):
        adv = v.width(400, 100)
        # The part drawing puts this glyph at the bottom of the grace-note
        # part, so the slur lies low in the line box, under the small notes'
        # underlines, and sweeps towards the main note.
        if name == 'graceslur_before':
            c.curve((30, -390), (60, -640), (260, -690), (380, -570), 34, taper=8)
        else:
            c.curve((370, -390), (340, -640), (140, -690), (20, -570), 34, taper=8)
    else:
        raise ValueError(f"unknown shape {name}")
    return c, adv


@recipe('lineend')
def lineend(row, v):
    c = Canvas()
    adv = 420
    if row.param('type') == 'cr':
        c.stroke([(330, 560), (330, 220), (150, 220)], 40)
        c.poly([(170, 320), (170, 120), (50, 220)])
    else:
        c.rect(190, 250, 230, 600)
        c.poly([(110, 270), (310, 270), (210, 110)])
        c.rect(90, 60, 330, 100)
    return c, adv


# -- bracket and brace pieces -----------------------------------------------------------------
# The pieces span the whole line height (DESCENT below to ASCENT above), so
# the part drawing can stack them with a small overlap into one bracket.

PIECE_STROKE = 60


def _brace_piece(kind):
    c = Canvas()
    adv = 360
    cx = adv / 2
    w = 50
    mid = (ASCENT - DESCENT) / 2
    if kind == 'top':
        c.rect(cx - w / 2, -DESCENT, cx + w / 2, ASCENT - 300)
        c.curve((cx, ASCENT - 310), (cx, ASCENT - 60), (cx + 40, ASCENT - 35), (cx + 160, ASCENT - 35), w)
    elif kind == 'point':
        c.rect(cx - w / 2, mid + 200, cx + w / 2, ASCENT)
        c.rect(cx - w / 2, -DESCENT, cx + w / 2, mid - 200)
        c.curve((cx, mid + 210), (cx, mid + 40), (cx - 60, mid), (cx - 160, mid), w)
        c.curve((cx - 160, mid), (cx - 60, mid), (cx, mid - 40), (cx, mid - 210), w)
    elif kind == 'bottom':
        top = _brace_piece('top')[0]
        c.add(top, flip_about=mid)
    elif kind == 'filler':
        c.rect(cx - w / 2, -DESCENT, cx + w / 2, ASCENT)
    return c, adv


@recipe('piece')
def piece(row, v):
    kind = row.param('type')
    adv = 300
    s = PIECE_STROKE
    c = Canvas()
    if kind.startswith('bracket') or kind.startswith('right_bracket'):
        x = 40
        c.rect(x, -DESCENT, x + s, ASCENT)
        if kind.endswith('top'):
            c.rect(x, ASCENT - s, adv - 20, ASCENT)
        elif kind.endswith('bottom'):
            c.rect(x, -DESCENT, adv - 20, -DESCENT + s)
        if kind.startswith('right'):
            mirrored = Canvas()
            mirrored.add(c, mirror_about=adv / 2)
            c = mirrored
        return c, adv
    mirror = kind.startswith('right_brace')
    part = kind.split('_')[-1]
    c, adv = _brace_piece(part)
    if mirror:
        m = Canvas()
        m.add(c, mirror_about=adv / 2)
        c = m
    return c, adv
