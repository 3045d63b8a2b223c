#!/usr/bin/env python3
"""Draws the program's logo, a lighthouse on a dune over the waves, into
assets/tessholm_alert_logo.svg (report logo) and assets/tessholm_alert_logo.ico
(window icon, 16, 32, 48 and 256 pixels).

Both files come from the one list of shapes below, so they always show the
same drawing. Python's standard library only. Run from anywhere:
    python3 scripts/generate_logo.py
"""

import math
import pathlib
import struct
import zlib

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets"
SIZE = 64  # the drawing's own coordinates: 64 by 64
CENTRE = SIZE / 2
RIM_RADIUS = 31  # outer edge of the dark rim
INNER_RADIUS = 29  # everything inside the rim is clipped to this circle
ICON_SIZES = (16, 32, 48, 256)

INK = "#17324d"
SKY = "#e8f4f7"
SUN = "#f2b33d"
SAND = "#e2c48a"
WHITE = "#ffffff"
RED = "#c8423b"
SEA = "#087e8b"
DEEP_SEA = "#075d67"


def wave(base, amplitude, period, phase):
    """A band of water from a sine line down to the bottom edge."""
    points = [(x, base + amplitude * math.sin(2 * math.pi * (x + phase) / period)) for x in range(0, SIZE + 1, 2)]
    return points + [(SIZE, SIZE), (0, SIZE)]


def dune():
    points = [(x, 45 - 11 * math.sin(math.pi * (x - 6) / 48)) for x in range(6, 55, 2)]
    return points


def tower_edge(y):
    """Left and right edge of the tapering tower at height y."""
    t = (y - 19) / (42 - 19)
    return 29.5 - 2.5 * t, 34.5 + 2.5 * t


def band(top, bottom):
    top_left, top_right = tower_edge(top)
    bottom_left, bottom_right = tower_edge(bottom)
    return [(top_left, top), (top_right, top), (bottom_right, bottom), (bottom_left, bottom)]


# Painted in order; every shape but the rim is clipped to the inner circle.
SHAPES = [
    ("circle", (46, 18, 6), SUN),
    ("polygon", dune(), SAND),
    ("polygon", band(19, 42), WHITE),
    ("polygon", band(25, 29), RED),
    ("polygon", band(33, 37), RED),
    ("polygon", [(28, 14), (36, 14), (36, 19), (28, 19)], INK),
    ("polygon", [(29.5, 15), (34.5, 15), (34.5, 18), (29.5, 18)], SUN),
    ("polygon", [(27, 14), (32, 9), (37, 14)], RED),
    ("polygon", wave(46, 1.6, 16, 0), SEA),
    ("polygon", wave(53, 1.6, 16, 8), DEEP_SEA),
]


# ---------------------------------------------------------------------------
# SVG
# ---------------------------------------------------------------------------

def number(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def svg_shape(kind, data, colour):
    if kind == "circle":
        x, y, r = data
        return f'<circle cx="{number(x)}" cy="{number(y)}" r="{number(r)}" fill="{colour}"/>'
    path = "M" + " L".join(f"{number(x)} {number(y)}" for x, y in data) + " Z"
    return f'<path d="{path}" fill="{colour}"/>'


def write_svg(path):
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {SIZE} {SIZE}" width="{SIZE}" height="{SIZE}">',
        "  <title>Meldeboje – Tidenbrief</title>",
        f'  <defs><clipPath id="inside"><circle cx="{number(CENTRE)}" cy="{number(CENTRE)}" r="{INNER_RADIUS}"/></clipPath></defs>',
        f'  <circle cx="{number(CENTRE)}" cy="{number(CENTRE)}" r="{RIM_RADIUS}" fill="{INK}"/>',
        f'  <circle cx="{number(CENTRE)}" cy="{number(CENTRE)}" r="{INNER_RADIUS}" fill="{SKY}"/>',
        '  <g clip-path="url(#inside)">',
    ]
    lines += ["    " + svg_shape(kind, data, colour) for kind, data, colour in SHAPES]
    lines += ["  </g>", "</svg>", ""]
    path.write_text("\n".join(lines), encoding="utf-8", newline="\n")


# ---------------------------------------------------------------------------
# Raster images and the ICO file
# ---------------------------------------------------------------------------

def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def inside_polygon(points, x, y):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def inside_circle(data, x, y):
    cx, cy, r = data
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The colour of the drawing at a point, or None outside the rim."""
    distance = math.hypot(x - CENTRE, y - CENTRE)
    if distance > RIM_RADIUS:
        return None
    if distance > INNER_RADIUS:
        return rgb(INK)
    colour = rgb(SKY)
    for kind, data, shape_colour in SHAPES:
        hit = inside_circle(data, x, y) if kind == "circle" else inside_polygon(data, x, y)
        if hit:
            colour = rgb(shape_colour)
    return colour


def render(size):
    """Rows of (r, g, b, a), top row first, smoothed by sampling each pixel several times."""
    samples = 8 if size <= 48 else 3
    scale = SIZE / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = colour_at((px + (sx + 0.5) / samples) * scale, (py + (sy + 0.5) / samples) * scale)
                    if colour is not None:
                        covered += 1
                        for k in range(3):
                            total[k] += colour[k]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (samples * samples))
                row.append(tuple(round(total[k] / covered) for k in range(3)) + (alpha,))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bmp(rows):
    """A 32-bit device-independent bitmap as ICO holds it: twice the height,
    rows bottom up in BGRA, then the 1-bit transparency mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def write_ico(path):
    # Small sizes as bitmaps (read everywhere), the large one as PNG (as Windows keeps it).
    images = [png(render(size)) if size >= 256 else bmp(render(size)) for size in ICON_SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(ICON_SIZES, images):
        dimension = 0 if size >= 256 else size
        data += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    path.write_bytes(data + b"".join(images))


def main():
    ASSETS.mkdir(exist_ok=True)
    write_svg(ASSETS / "tessholm_alert_logo.svg")
    write_ico(ASSETS / "tessholm_alert_logo.ico")


if __name__ == "__main__":
    main()
