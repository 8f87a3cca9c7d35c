"""Shape recipes: how each kind of glyph in the table is drawn.

Each recipe takes the table row and the font variant and returns the outline
(a Canvas) and the advance width."""

import math

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen

from .canvas import Canvas, bezier
from .geometry import (ASCENT, DESCENT, DIGIT_HEIGHT, DIGIT_SCALE, DOT_GAP, DOT_RADIUS, DOT_STEP,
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
        canvas, adv = fn(row, variant)
    except (KeyError, ValueError, TypeError, AttributeError) as e:
        raise RecipeError(f"{row.code:04X}: bad recipe parameters for {row.kind!r} ({e})") from None
    check_ink(row, variant, canvas, adv)
    return canvas, adv


INK_TOLERANCE = 0.5


def check_ink(row, variant, canvas, adv):
    """Every glyph inks inside the common line box, and a glyph that takes
    room inks inside its own advance, so neighbours never overlap. (Attached
    marks have no advance and are drawn over the glyph before them.)"""
    bounds = canvas.bounds()
    if not bounds:
        return
    x0, y0, x1, y1 = bounds
    where = f"{row.code:04X} ({variant.family})"
    if y0 < -DESCENT - INK_TOLERANCE or y1 > ASCENT + INK_TOLERANCE:
        raise RecipeError(f"{where}: ink from {y0:.0f} to {y1:.0f} leaves the line box")
    if adv > 0 and (x0 < -INK_TOLERANCE or x1 > adv + INK_TOLERANCE):
        raise RecipeError(f"{where}: ink from {x0:.0f} to {x1:.0f} leaves the advance {adv}")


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


def fitted_char(c, font_key, ch, box):
    """Draws one character of an outline source stretched so that its ink
    fills box = (xmin, ymin, xmax, ymax) exactly."""
    src = source(font_key)
    x0, y0, x1, y1 = src.char_bounds(ch)
    sx = (box[2] - box[0]) / (x1 - x0)
    sy = (box[3] - box[1]) / (y1 - y0)
    pen = TransformPen(c.pen(), (sx, 0, 0, sy, box[0] - x0 * sx, box[1] - y0 * sy))
    if src.cff:
        pen = Cu2QuPen(pen, max_err=1.0, reverse_direction=True)
    src.glyphs[src.name(ch)].draw(pen)


def octave_dots(c, cx, octave, durations, radius=DOT_RADIUS, first_high=HIGH_DOT_FIRST, step=DOT_STEP):
    if octave > 0:
        for i in range(octave):
            c.circle(cx, first_high + i * step, radius)
    elif octave < 0:
        first = low_dot_first(durations)
        for i in range(-octave):
            c.circle(cx, first - i * step, radius)


# Small notes (grace notes, stacked notes) scale the octave-dot rules with
# their digits.
SMALL_SCALE = 0.22
SMALL_RATIO = SMALL_SCALE / DIGIT_SCALE
SMALL_DOT_RADIUS = round(DOT_RADIUS * SMALL_RATIO)
SMALL_DOT_FIRST = round((DIGIT_HEIGHT + DOT_GAP) * SMALL_RATIO) + SMALL_DOT_RADIUS
SMALL_DOT_STEP = round(DOT_STEP * SMALL_RATIO)

# Parentheses around a note: as tall as the digit and a little more (from
# PAREN_BOTTOM to PAREN_TOP, clear of the first underline and of the octave
# dots), narrow, and PAREN_GAP from the digit's ink.
PAREN_BOTTOM, PAREN_TOP = -36, 560
PAREN_WIDTH = 112
PAREN_GAP = 50


def paren_shape(c, side, inner_x):
    """A parenthesis whose inner edge (the one facing the note) is at inner_x."""
    if side == 'open':
        box = (inner_x - PAREN_WIDTH, PAREN_BOTTOM, inner_x, PAREN_TOP)
    else:
        box = (inner_x, PAREN_BOTTOM, inner_x + PAREN_WIDTH, PAREN_TOP)
    fitted_char(c, 'sans', '(' if side == 'open' else ')', box)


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
    scale = SMALL_SCALE if small else DIGIT_SCALE
    digit_box = 1303 * scale
    if small:
        adv = v.width(digit_box, 130)
    elif deco == 'paren':
        # the widest digit's ink, the gaps and both parentheses
        adv = v.width(2 * (190 + PAREN_GAP + PAREN_WIDTH) + 40, 180)
    else:
        adv = v.note_advance
    cx = adv / 2
    text(c, 'sans', str(n), cx - digit_box / 2, 0, scale)
    if n != 0:
        if small:
            octave_dots(c, cx, octave, dur, radius=SMALL_DOT_RADIUS, first_high=SMALL_DOT_FIRST,
                        step=SMALL_DOT_STEP)
        else:
            octave_dots(c, cx, octave, dur)
    if deco == 'paren':
        # The same gap to every digit, measured from its own ink.
        x0, _, x1, _ = text_ink('sans', str(n), scale)
        left = cx - digit_box / 2
        paren_shape(c, 'open', left + x0 - PAREN_GAP)
        paren_shape(c, 'close', left + x1 + PAREN_GAP)
    elif deco == 'fermata':
        fermata_mark(c, cx, 620)
    elif deco == 'accent':
        accent_mark(c, cx, 640)
    elif deco:
        raise ValueError(f"unknown decoration {deco}")
    underlines(c, dur, adv)
    return c, adv


# The dash holds a note for one more beat: a bar as long as a digit is wide
# (0.7 H), centred at the digit's mid-height, in a note-wide cell.
DASH_LENGTH = 360
DASH_THICKNESS = 48


@recipe('dash')
def dash(row, v):
    c = Canvas()
    adv = v.note_advance
    mid = DIGIT_HEIGHT / 2
    c.rect((adv - DASH_LENGTH) / 2, mid - DASH_THICKNESS / 2, (adv + DASH_LENGTH) / 2, mid + DASH_THICKNESS / 2)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


# The augmentation dot sits at the digit's mid-height close to the note it
# lengthens: a small bearing before it, the note spacing after it.
AUGDOT_RADIUS = 42


@recipe('augdot')
def augdot(row, v):
    c = Canvas()
    before = 16 + 24 * v.spacing
    after = 40 + 100 * v.spacing
    adv = int(round(before + 2 * AUGDOT_RADIUS + after))
    c.circle(before + AUGDOT_RADIUS, DIGIT_HEIGHT / 2, AUGDOT_RADIUS)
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
    # A parenthesis of its own hugs the note on its inner side: the note's
    # own side bearing is the gap between them.
    c = Canvas()
    inner, outer = 6, 24 + 60 * v.spacing
    adv = int(round(PAREN_WIDTH + inner + outer))
    if row.param('side') == 'open':
        paren_shape(c, 'open', adv - inner)
    else:
        paren_shape(c, 'close', inner)
    underlines(c, row.int_param('dur'), adv)
    return c, adv


@recipe('space')
def space(row, v):
    return Canvas(), int(round(v.note_advance / 2))


# -- bar lines, accidentals, signatures -----------------------------------------------

# Bar lines reach from a little above the digit to below an eighth note's
# underline, so they cross the beam line of the row. Their side bearings
# have a fixed part that even the dense font keeps, so a bar line typed
# between two notes never touches a digit or the end of an underline.
BAR_TOP = DIGIT_HEIGHT + 92                     # as high as the lowest octave dot's bottom
BAR_BOTTOM = underline_span(1)[0] - 60           # 60 below the first underline
BAR_THIN, BAR_THICK = 44, 132                    # thick = 3 thin
BAR_SEPARATION = 88                              # between the lines of a double or final bar line
REPEAT_DOT_GAP = 66                              # from the repeat dots to the thin line
REPEAT_DOT_RADIUS = DOT_RADIUS
REPEAT_DOT_OFFSET = 127                          # dots at H/2 -/+ H/4


def bar_advance(v, ink):
    return int(round(ink + 2 * 50 + 120 * v.spacing))


@recipe('bar')
def bar(row, v):
    style = row.param('style')
    c = Canvas()
    thin, thick, sep = BAR_THIN, BAR_THICK, BAR_SEPARATION
    if style in ('single', 'dashed'):
        adv = bar_advance(v, thin)
        x = adv / 2 - thin / 2
        if style == 'single':
            c.rect(x, BAR_BOTTOM, x + thin, BAR_TOP)
        else:
            # five dashes and four gaps of 3:2, both ends inked
            length = BAR_TOP - BAR_BOTTOM
            unit = length / (5 * 3 + 4 * 2)
            for i in range(5):
                y = BAR_BOTTOM + i * 5 * unit
                c.rect(x, y, x + thin, y + 3 * unit)
    elif style == 'thick':
        adv = bar_advance(v, thick)
        c.rect(adv / 2 - thick / 2, BAR_BOTTOM, adv / 2 + thick / 2, BAR_TOP)
    elif style == 'double':
        ink = 2 * thin + sep
        adv = bar_advance(v, ink)
        x = adv / 2 - ink / 2
        c.rect(x, BAR_BOTTOM, x + thin, BAR_TOP)
        c.rect(x + thin + sep, BAR_BOTTOM, x + ink, BAR_TOP)
    elif style in ('final', 'repstart', 'repend'):
        dots = style != 'final'
        dot_room = 2 * REPEAT_DOT_RADIUS + REPEAT_DOT_GAP if dots else 0
        ink = dot_room + thin + sep + thick
        adv = bar_advance(v, ink)
        x = adv / 2 - ink / 2
        # drawn as a closing sign (dots, thin, thick), mirrored for the repeat start
        part = Canvas()
        if dots:
            mid = DIGIT_HEIGHT / 2
            for dy in (-REPEAT_DOT_OFFSET, REPEAT_DOT_OFFSET):
                part.circle(x + REPEAT_DOT_RADIUS, mid + dy, REPEAT_DOT_RADIUS)
            x += dot_room
        part.rect(x, BAR_BOTTOM, x + thin, BAR_TOP)
        part.rect(x + thin + sep, BAR_BOTTOM, x + thin + sep + thick, BAR_TOP)
        if style == 'repstart':
            c.add(part, mirror_about=adv / 2)
        else:
            c.add(part)
    else:
        raise ValueError(f"unknown bar style {style}")
    return c, adv


# Accidentals are smaller than the digit (0.67 H) and raised: their ink runs
# from ACC_BOTTOM to ACC_TOP. They are drawn here rather than scaled from a
# text font, whose signs turn to hairlines at this size: stems of ACC_STEM,
# the sharp's and natural's bars of ACC_BAR. They stand close before their
# note; in the eighth and shorter modes they carry the mode's underlines over
# their whole advance, so the beam of a group runs on under them.
ACC_TOP = 490
ACC_BOTTOM = 150
ACC_STEM = 26
ACC_BAR = 46
ACC_RIGHT_BEARING = 6


def sharp_shape(c, x0):
    """A sharp 180 wide with its left ink edge at x0; returns its width."""
    w, mid = 180, (ACC_TOP + ACC_BOTTOM) / 2
    rise = 34                                   # the bars climb to the right
    for sx in (0.36, 0.64):
        x = x0 + w * sx
        lift = rise * (sx - 0.5)
        c.rect(x - ACC_STEM / 2, ACC_BOTTOM + 24 + lift, x + ACC_STEM / 2, ACC_TOP - 24 + lift)
    for dy in (-62, 62):
        y = mid + dy
        c.poly([(x0, y - rise / 2 - ACC_BAR / 2), (x0 + w, y + rise / 2 - ACC_BAR / 2),
                (x0 + w, y + rise / 2 + ACC_BAR / 2), (x0, y - rise / 2 + ACC_BAR / 2)])
    return w


def flat_shape(c, x0):
    """A flat 150 wide: a stem and a bowl that swells to the right."""
    c.rect(x0, ACC_BOTTOM, x0 + ACC_STEM, ACC_TOP)
    s = x0 + ACC_STEM
    c.curve((s - 6, ACC_BOTTOM + 170), (s + 80, ACC_BOTTOM + 250), (s + 150, ACC_BOTTOM + 140),
            (s - 6, ACC_BOTTOM + 14), 58, taper=22)
    return 150


def natural_shape(c, x0):
    """A natural 130 wide: the left stem rises, the right one descends."""
    w, mid = 130, (ACC_TOP + ACC_BOTTOM) / 2
    c.rect(x0, mid - 70, x0 + ACC_STEM, ACC_TOP)
    c.rect(x0 + w - ACC_STEM, ACC_BOTTOM, x0 + w, mid + 70)
    for y in (mid + 50, mid - 70):
        c.poly([(x0, y - ACC_BAR / 2), (x0 + w, y + 20 - ACC_BAR / 2),
                (x0 + w, y + 20 + ACC_BAR / 2), (x0, y + ACC_BAR / 2)])
    return w


ACCIDENTAL_SHAPES = {'sharp': (sharp_shape, 180), 'flat': (flat_shape, 150), 'natural': (natural_shape, 130)}


def accidental_advance(v, ink):
    # a fixed bearing on both sides; the spacing goes before the sign
    return int(round(ink + 30 + ACC_RIGHT_BEARING + 60 * v.spacing))


@recipe('accidental')
def accidental(row, v):
    kind = row.param('type')
    c = Canvas()
    if kind in ACCIDENTAL_SHAPES:
        draw, w = ACCIDENTAL_SHAPES[kind]
        adv = accidental_advance(v, w)
        draw(c, adv - ACC_RIGHT_BEARING - w)
    elif kind == 'dflat':
        w = 2 * 150 - 20
        adv = accidental_advance(v, w)
        flat_shape(c, adv - ACC_RIGHT_BEARING - w)
        flat_shape(c, adv - ACC_RIGHT_BEARING - 150)
    elif kind == 'dsharp':
        r = 64
        w = 2 * r + 50
        adv = accidental_advance(v, w)
        cx, cy = adv - ACC_RIGHT_BEARING - w / 2, (ACC_BOTTOM + ACC_TOP) / 2
        c.segment((cx - r, cy - r), (cx + r, cy + r), 34)
        c.segment((cx - r, cy + r), (cx + r, cy - r), 34)
        for sx in (-1, 1):
            for sy in (-1, 1):
                c.rect(cx + sx * r - 25, cy + sy * r - 25, cx + sx * r + 25, cy + sy * r + 25)
    else:
        raise ValueError(f"unknown accidental {kind}")
    underlines(c, row.int_param('dur'), adv)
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
        adv = v.width(430, 160)
        cx = adv / 2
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
        adv = v.width(540, 160)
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
    return centre_in_advance(c, adv, v, 160)


def centre_in_advance(c, adv, v, pad):
    """Widens the advance of a sign wider than its box to its ink plus the
    spacing, and centres the ink in it. (A sign that overflows only in the
    tighter fonts gets a wider box in its recipe instead, so that no font is
    wider than a looser one.)"""
    bounds = c.bounds()
    if not bounds or (bounds[0] >= 0 and bounds[2] <= adv):
        return c, adv
    ink = bounds[2] - bounds[0]
    adv = max(adv, v.width(ink, pad))
    centred = Canvas()
    centred.add(c, dx=(adv - ink) / 2 - bounds[0])
    return centred, adv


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
