"""Outline building blocks for composed glyphs.

A Canvas records TrueType-ready contours (lines and quadratic curves). Filled
areas are clockwise and holes counter-clockwise, so overlapping pieces merge
under the non-zero fill rule that TrueType rasterisers use."""

import math

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen


def _area(points):
    a = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        a += x0 * y1 - x1 * y0
    return a / 2.0


def bezier(p0, p1, p2, p3, steps=24):
    """Points along a cubic Bezier curve, both ends included."""
    pts = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        x = u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0]
        y = u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]
        pts.append((x, y))
    return pts


class Canvas:
    def __init__(self):
        self.rec = RecordingPen()

    # -- filled primitives ------------------------------------------------
    def poly(self, points, hole=False):
        pts = [(float(x), float(y)) for x, y in points]
        if len(pts) < 3:
            return
        clockwise = _area(pts) < 0
        if clockwise == hole:
            pts.reverse()
        self.rec.moveTo(pts[0])
        for p in pts[1:]:
            self.rec.lineTo(p)
        self.rec.closePath()

    def rect(self, x0, y0, x1, y1):
        self.poly([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])

    def circle(self, cx, cy, r, hole=False):
        # Eight quadratic arcs; clockwise for a filled disc.
        sign = 1 if hole else -1
        k = r / math.cos(math.pi / 8)
        start = (cx + r * math.cos(math.pi / 2), cy + r * math.sin(math.pi / 2))
        self.rec.moveTo(start)
        for i in range(1, 9):
            a = math.pi / 2 + sign * i * math.pi / 4
            ac = a - sign * math.pi / 8
            self.rec.qCurveTo((cx + k * math.cos(ac), cy + k * math.sin(ac)),
                              (cx + r * math.cos(a), cy + r * math.sin(a)))
        self.rec.closePath()

    def ring(self, cx, cy, r_out, r_in):
        self.circle(cx, cy, r_out)
        self.circle(cx, cy, r_in, hole=True)

    def ellipse_points(self, cx, cy, rx, ry, angle=0.0, steps=32):
        ca, sa = math.cos(angle), math.sin(angle)
        pts = []
        for i in range(steps):
            t = 2 * math.pi * i / steps
            x, y = rx * math.cos(t), ry * math.sin(t)
            pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
        return pts

    def ellipse(self, cx, cy, rx, ry, angle=0.0, hole=False):
        self.poly(self.ellipse_points(cx, cy, rx, ry, angle), hole=hole)

    # -- strokes ----------------------------------------------------------
    def segment(self, p, q, w):
        dx, dy = q[0] - p[0], q[1] - p[1]
        length = math.hypot(dx, dy)
        if length == 0:
            return
        nx, ny = -dy / length * w / 2, dx / length * w / 2
        self.poly([(p[0] + nx, p[1] + ny), (q[0] + nx, q[1] + ny),
                   (q[0] - nx, q[1] - ny), (p[0] - nx, p[1] - ny)])

    def stroke(self, points, w, round_joins=True):
        for p, q in zip(points, points[1:]):
            self.segment(p, q, w)
        if round_joins:
            for p in points[1:-1]:
                self.circle(p[0], p[1], w / 2)

    def band(self, points, width_at):
        """A filled band along a polyline whose width varies with the
        position t in 0..1 (width_at(t)); used for tapered slurs."""
        n = len(points)
        left, right = [], []
        for i, (x, y) in enumerate(points):
            a = points[max(i - 1, 0)]
            b = points[min(i + 1, n - 1)]
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dy) or 1.0
            w = width_at(i / (n - 1)) / 2
            nx, ny = -dy / length * w, dx / length * w
            left.append((x + nx, y + ny))
            right.append((x - nx, y - ny))
        self.poly(left + right[::-1])

    def curve(self, p0, p1, p2, p3, w, taper=None):
        pts = bezier(p0, p1, p2, p3)
        if taper is None:
            self.band(pts, lambda t: w)
        else:
            self.band(pts, lambda t: taper + (w - taper) * math.sin(math.pi * t))

    # -- composition --------------------------------------------------------
    def pen(self, matrix=(1, 0, 0, 1, 0, 0)):
        """A pen that adds outlines to this canvas through an affine matrix."""
        return TransformPen(self.rec, matrix)

    def add(self, other, dx=0, dy=0, mirror_about=None, flip_about=None):
        if mirror_about is not None:
            target = ReverseContourPen(self.pen((-1, 0, 0, 1, 2 * mirror_about + dx, dy)))
        elif flip_about is not None:
            target = ReverseContourPen(self.pen((1, 0, 0, -1, dx, 2 * flip_about + dy)))
        else:
            target = self.pen((1, 0, 0, 1, dx, dy))
        other.rec.replay(target)

    def bounds(self):
        bp = BoundsPen(None)
        self.rec.replay(bp)
        return bp.bounds

    def replay(self, pen):
        self.rec.replay(pen)
