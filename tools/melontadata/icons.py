"""Palette icons drawn at the codes of the part kinds, so a palette button
shows what the part will draw."""

from .canvas import Canvas, bezier
from .recipes import RECIPES, centred_text, text
from .sources import source

L, R, B, T = 60, 620, 0, 560
W = 34


def _small_digits(c, digits, x, y, scale=0.16):
    for ch in digits:
        text(c, 'sans', ch, x, y, scale)
        x += 1303 * scale


def draw_icon(kind, c):
    cx, cy = (L + R) / 2, (B + T) / 2
    if kind == 179:
        c.stroke([(R, T), (L, cy), (R, B)], W)
    elif kind == 189:
        c.stroke([(L, T), (R, cy), (L, B)], W)
    elif kind == 1026:
        c.rect(L, cy - W / 2, R, cy + W / 2)
    elif kind in (955, 36745):
        q = (R - L) / 4
        c.curve((L, 120), (L + q, 480), (R - q, 480), (R, 120), 44, taper=10)
    elif kind in (1029, 36746):
        q = (R - L) / 4
        c.curve((L, 80), (L + q, 480), (R - q, 480), (R, 480), 44, taper=10)
    elif kind in (1031, 36747):
        q = (R - L) / 4
        c.curve((R, 80), (R - q, 480), (L + q, 480), (L, 480), 44, taper=10)
    elif kind in (926, 927, 928):
        if kind in (926, 928):
            c.rect(L, B, L + W, T)
        if kind in (927, 928):
            c.rect(R - W, B, R, T)
        c.rect(L, T - W, R, T)
        x = L + 50 if kind != 927 else cx - 60
        text(c, 'sans', '1.', x, 220, 0.13)
    elif kind in (954, 36744):
        centred_text(c, 'sans', '3', cx, 300, 0.14)
        c.curve((L, 60), (L + 40, 400), (cx - 140, 400), (cx - 80, 400), W)
        c.curve((R, 60), (R - 40, 400), (cx + 140, 400), (cx + 80, 400), W)
    elif kind == 956:
        c.rect(L, B, R, T)
        c.poly([(L + W, B + W), (L + W, T - W), (R - W, T - W), (R - W, B + W)], hole=True)
        centred_text(c, 'serif', 'A', cx, 170, 0.13)
    elif kind == 957:
        c.ellipse(cx, cy, (R - L) / 2, (T - B) / 2)
        c.ellipse(cx, cy, (R - L) / 2 - W, (T - B) / 2 - W, hole=True)
        centred_text(c, 'serif', 'A', cx, 170, 0.13)
    elif kind == 961:
        centred_text(c, 'sans', '3', cx, 330, 0.16)
        centred_text(c, 'sans', '4', cx, -20, 0.16)
        c.rect(cx - 130, 270, cx + 130, 300)
    elif kind in (958, 36755):
        ch = '\u6587' if kind == 958 else 'T'
        font = 'cjk' if kind == 958 else 'serif'
        scale = 520 / source(font).cap_height
        centred_text(c, font, ch, cx, 0, scale)
    elif kind == 36754:
        scale = 330 / source('cjk').cap_height
        centred_text(c, 'cjk', '\u6587', cx, 330, scale)
        centred_text(c, 'cjk', '\u5B57', cx, -60, scale)
    elif kind == 959:
        c.rect(L, B, R, T)
        c.poly([(L + W, B + W), (L + W, T - W), (R - W, T - W), (R - W, B + W)], hole=True)
        c.poly([(L + 60, B + 60), (cx - 40, 380), (cx + 80, 200), (cx + 150, 300), (R - 60, B + 60)])
        c.circle(R - 140, T - 140, 50)
    elif kind in (946, 947):
        _small_digits(c, '12', cx - 190, 250, 0.14)
        if kind == 946:
            c.curve((L + 40, 200), (L + 80, 40), (R - 120, 20), (R - 20, 120), 30, taper=8)
        else:
            c.curve((R - 40, 200), (R - 80, 40), (L + 120, 20), (L + 20, 120), 30, taper=8)
    elif kind == 4095:
        centred_text(c, 'sans', '2', cx, 300, 0.16)
        centred_text(c, 'sans', '3', cx, 0, 0.16)
    elif kind == 36752:
        for i, d in enumerate('531'):
            centred_text(c, 'sans', d, cx, 400 - i * 200, 0.12)
    elif kind == 36753:
        _small_digits(c, '123', cx - 1303 * 0.15 * 1.5, 150, 0.15)
    elif kind in (36736, 36740):
        centred_text(c, 'sans', '3', cx, 300, 0.14)
        if kind == 36736:
            c.curve((L, 60), (L + 40, 400), (cx - 140, 400), (cx - 80, 400), 50, taper=8)
            c.curve((R, 60), (R - 40, 400), (cx + 140, 400), (cx + 80, 400), 50, taper=8)
        else:
            c.curve((L, 60), (L + 20, 400), (L + 60, 400), (L + 100, 400), 40)
            c.rect(L + 95, 380, cx - 80, 420)
            c.curve((R, 60), (R - 20, 400), (R - 60, 400), (R - 100, 400), 40)
            c.rect(cx + 80, 380, R - 95, 420)
    elif kind == 36737:
        c.curve((L, 60), (L + 60, 470), (cx - 60, 480), (cx, 480), 50, taper=10)
        c.curve((cx, 480), (cx + 60, 480), (R - 60, 470), (R, 60), 50, taper=10)
    elif kind == 36738:
        q = (R - L) / 4
        c.curve((L, 80), (L + q, 480), (R - q, 480), (R, 480), 60, taper=10)
    elif kind == 36739:
        q = (R - L) / 4
        c.curve((L, 480), (L + q, 480), (R - q, 480), (R, 80), 60, taper=10)
    elif kind in (36741, 36742, 36743):
        if kind in (36741, 36742):
            c.curve((L, 80), (L + 20, 460), (L + 60, 460), (L + 120, 460), 50)
        if kind in (36741, 36743):
            c.curve((R, 80), (R - 20, 460), (R - 60, 460), (R - 120, 460), 50)
        left = L + 115 if kind != 36743 else L
        right = R - 115 if kind != 36742 else R
        c.rect(left, 435, right, 485)
    elif kind in (1348, 1353):
        x = L + 120 if kind == 1348 else R - 120
        d = 1 if kind == 1348 else -1
        c.rect(min(x, x + d * 60), -160, max(x, x + d * 60), 720)
        c.rect(min(x, x + d * 220), 660, max(x, x + d * 220), 720)
        c.rect(min(x, x + d * 220), -160, max(x, x + d * 220), -100)
    elif kind in (1358, 1359, 1370, 1386):
        # the brace of the part drawing: two closed halves of cubic curves
        l, r, t, b = cx - 110, cx + 110, 720, -160
        if kind in (1359, 1386):
            l, r = r, l
        pw = 60 if kind in (1358, 1359) else 40
        sgn = 1 if l < r else -1
        h = t - b
        c_ = b + h / 2
        upper = bezier((l, c_), (r + sgn * pw, c_ + 0.125 * h), (l, t - 0.125 * h), (r, t)) + \
            bezier((r, t), (l - sgn * pw, t - 0.125 * h), (r, c_ + 0.125 * h), (l, c_))[1:-1]
        lower = bezier((l, c_), (r + sgn * pw, c_ - 0.125 * h), (l, b + 0.125 * h), (r, b)) + \
            bezier((r, b), (l - sgn * pw, b + 0.125 * h), (r, c_ - 0.125 * h), (l, c_))[1:-1]
        c.poly(upper)
        c.poly(lower)
    else:
        raise ValueError(f"no icon for part kind {kind}")


def icon(row, v):
    c = Canvas()
    draw_icon(row.int_param('kind'), c)
    adv = v.width(R + L, 160)
    moved = Canvas()
    moved.add(c, dx=(adv - (R + L)) / 2)
    return moved, adv


RECIPES['icon'] = icon
