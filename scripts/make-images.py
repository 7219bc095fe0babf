#!/usr/bin/env python3
"""Draws the top bar's two images, the emblem and the monogram, into resources/.

Standard library only: shapes are signed-distance functions, anti-aliased by their distance
to the pixel centre and composited back to front, then written as 8-bit RGBA PNGs with zlib.
Run from anywhere: python3 scripts/make-images.py
"""

import math
import os
import struct
import zlib

ACCENT = (0x00, 0xFF, 0xB2)
OUTLINE = (0x1A, 0x35, 0x35)
PANEL = (0x0A, 0x28, 0x28)
TEXT_BRIGHT = (0xC8, 0xFF, 0xE8)
CAPTION = (0x7A, 0xB8, 0xA8)
GRID_MAJOR = (0x0F, 0x40, 0x40)


def coverage(distance):
    """Fraction of a pixel covered by a shape at this signed distance (negative inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def ring(px, py, cx, cy, r, half_thickness):
    return abs(circle(px, py, cx, cy, r)) - half_thickness


def segment(px, py, ax, ay, bx, by, half_thickness):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - half_thickness


def polygon(px, py, points):
    """Signed distance to a closed polygon (negative inside)."""
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        d = min(d, segment(px, py, ax, ay, bx, by, 0.0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def arc(px, py, cx, cy, r, half_thickness, start, end):
    """A ring limited to angles start..end (radians, counter-clockwise from +x, y down)."""
    angle = math.atan2(cy - py, px - cx)
    if start <= angle <= end:
        return ring(px, py, cx, cy, r, half_thickness)
    ends = [(cx + r * math.cos(a), cy - r * math.sin(a)) for a in (start, end)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends) - half_thickness


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def layer(self, distance_of, colour, alpha=1.0, bounds=None):
        """Composites a shape of one colour over the canvas."""
        x0, y0, x1, y1 = bounds or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        r, g, b = (c / 255.0 for c in colour)
        for y in range(y0, y1):
            for x in range(x0, x1):
                a = alpha * coverage(distance_of(x + 0.5, y + 0.5))
                if a <= 0.0:
                    continue
                p = self.pixels[y * self.width + x]
                keep = 1.0 - a
                p[0] = r * a + p[0] * keep
                p[1] = g * a + p[1] * keep
                p[2] = b * a + p[2] * keep
                p[3] = a + p[3] * keep

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                if a <= 0.0:
                    rows += b"\0\0\0\0"
                    continue
                rows += bytes(int(round(min(1.0, c / a) * 255)) for c in (r, g, b))
                rows.append(int(round(a * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def emblem():
    """A hexagonal instrument face with a decaying sine trace and rangefinder wings."""
    w, h = 265, 200
    c = Canvas(w, h)
    cx, cy, a = w / 2.0, h / 2.0, 86.0
    hexagon = [(cx + a * math.cos(math.radians(60 * i)), cy + a * math.sin(math.radians(60 * i)))
               for i in range(6)]
    inner = [(cx + (a - 14) * math.cos(math.radians(60 * i)), cy + (a - 14) * math.sin(math.radians(60 * i)))
             for i in range(6)]

    # Wings: two rails from the hexagon's side corners out to the image edge.
    for side in (-1, 1):
        x_in, x_out = cx + side * (a + 4), (w - 3.0) if side > 0 else 3.0
        for dy in (-7.0, 7.0):
            c.layer(lambda px, py, y=cy + dy, xa=x_in, xb=x_out: segment(px, py, xa, y, xb, y, 1.6), CAPTION, 0.85)
        c.layer(lambda px, py, xb=x_out: segment(px, py, xb, cy - 12, xb, cy + 12, 1.8), ACCENT)

    c.layer(lambda px, py: polygon(px, py, hexagon), PANEL, 0.94)
    c.layer(lambda px, py: abs(polygon(px, py, hexagon)) - 2.6, ACCENT)
    c.layer(lambda px, py: abs(polygon(px, py, inner)) - 0.9, OUTLINE)

    # Graticule inside the face.
    for i in range(-3, 4):
        x = cx + i * 16.0
        c.layer(lambda px, py, x=x: segment(px, py, x, cy - 52, x, cy + 52, 0.5), GRID_MAJOR)
    c.layer(lambda px, py: segment(px, py, cx - 60, cy, cx + 60, cy, 0.7), GRID_MAJOR)

    def trace(px, py):
        # Distance to the trace sampled along x: a sine whose amplitude decays to the right.
        best = float("inf")
        for step in range(-24, 25):
            x = px + 0.25 * step
            if x < cx - 58 or x > cx + 58:
                continue
            u = (x - (cx - 58)) / 116.0
            y = cy - 44 * math.exp(-2.2 * u) * math.sin(2 * math.pi * 2.25 * u)
            best = min(best, math.hypot(px - x, py - y))
        return best

    face = (cx - 72, cy - 60, cx + 72, cy + 60)
    c.layer(lambda px, py: trace(px, py) - 6.0, ACCENT, 0.18, face)
    c.layer(lambda px, py: trace(px, py) - 2.2, ACCENT, 1.0, face)
    c.layer(lambda px, py: trace(px, py) - 0.8, TEXT_BRIGHT, 1.0, face)

    for i in range(6):
        x, y = hexagon[i]
        c.layer(lambda px, py, x=x, y=y: circle(px, py, x, y, 4.2), TEXT_BRIGHT)
    return c


def monogram():
    """The letter P, drawn as a stem and a bowl, inside a ticked ring with side studs."""
    w, h = 264, 220
    c = Canvas(w, h)
    cx, cy, r = w / 2.0, h / 2.0, 98.0

    for side in (-1, 1):
        x = cx + side * (r + 12)
        c.layer(lambda px, py, x=x: segment(px, py, x - 10, cy, x + 10, cy, 3.0), CAPTION)
        c.layer(lambda px, py, x=x: circle(px, py, x + side * 12, cy, 5.0), ACCENT)

    c.layer(lambda px, py: circle(px, py, cx, cy, r), PANEL, 0.94)
    c.layer(lambda px, py: ring(px, py, cx, cy, r - 1.5, 3.0), ACCENT)
    c.layer(lambda px, py: ring(px, py, cx, cy, r - 13, 1.0), OUTLINE)
    for i in range(24):
        angle = 2 * math.pi * i / 24
        r0 = r - 24 if i % 6 == 0 else r - 19
        ax, ay = cx + r0 * math.cos(angle), cy + r0 * math.sin(angle)
        bx, by = cx + (r - 9) * math.cos(angle), cy + (r - 9) * math.sin(angle)
        c.layer(lambda px, py, ax=ax, ay=ay, bx=bx, by=by: segment(px, py, ax, ay, bx, by, 1.1), CAPTION, 0.9)

    stem_x, top, bottom = cx - 26, cy - 52, cy + 54
    bowl_cy, bowl_r = cy - 22, 30.0

    def letter(px, py, half):
        return min(segment(px, py, stem_x, top, stem_x, bottom, half),
                   segment(px, py, stem_x, top, stem_x + 20, top, half),
                   segment(px, py, stem_x, bowl_cy + bowl_r, stem_x + 20, bowl_cy + bowl_r, half),
                   arc(px, py, stem_x + 20, bowl_cy, bowl_r, half, -math.pi / 2, math.pi / 2))

    c.layer(lambda px, py: letter(px, py, 16.0), ACCENT, 0.16)
    c.layer(lambda px, py: letter(px, py, 9.0), ACCENT)
    c.layer(lambda px, py: letter(px, py, 3.0), TEXT_BRIGHT)
    return c


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    os.makedirs(out, exist_ok=True)
    for name, draw in (("emblem.png", emblem), ("monogram.png", monogram)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())


if __name__ == "__main__":
    main()
