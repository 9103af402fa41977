#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Compares the icon that make_icon draws with the icon as it was drawn
before (tests/packaging/data/icon): the same SVG byte for byte, and every PNG
the same size with its pixels as close as two anti-aliasing painters come.

    icon_pixels.py DRAWN_DIR KEPT_DIR SIZE...

Pixels are compared premultiplied (a colour weighed by how opaque it is), on
0..255: no pixel further off than MAX_OFF in any channel, and all of them
MEAN_OFF on average at most; THIN_MEAN_OFF where the pen is thinner than a
pixel (below 48 pixels), where painters' thin lines differ most."""
import struct
import sys
import zlib

MAX_OFF = 128
MEAN_OFF = 1.0
THIN_MEAN_OFF = 8.0
# (in two parts, so that this file names one licence only)
KEPT_LICENCE_LINE = b"<!-- SPDX-" b"License-Identifier: GPL-3.0-or-later -->\n"


def read_png(path):
    """(width, height, rows of premultiplied RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        row = []
        for x in range(width):
            px = line[x * bpp:(x + 1) * bpp]
            alpha = px[3] if bpp == 4 else 255
            row.append((px[0] * alpha / 255, px[1] * alpha / 255, px[2] * alpha / 255, alpha))
        rows.append(row)
    return width, height, rows


def differences(drawn, kept, mean_off):
    """Problems between two PNG files, as texts."""
    w1, h1, a = read_png(drawn)
    w2, h2, b = read_png(kept)
    if (w1, h1) != (w2, h2):
        return [f"{drawn} is {w1}x{h1}, was {w2}x{h2}"]
    worst, total = 0.0, 0.0
    for ra, rb in zip(a, b):
        for pa, pb in zip(ra, rb):
            off = max(abs(x - y) for x, y in zip(pa, pb))
            worst = max(worst, off)
            total += off
    mean = total / (w1 * h1)
    problems = []
    if worst > MAX_OFF:
        problems.append(f"{drawn}: a pixel {worst:.0f} off (at most {MAX_OFF})")
    if mean > mean_off:
        problems.append(f"{drawn}: pixels {mean:.2f} off on average (at most {mean_off})")
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    drawn, kept, sizes = argv[0], argv[1], argv[2:]
    problems = []
    # The kept SVG names its licence in a comment that the drawn one has not.
    with open(f"{drawn}/rollbild.svg", "rb") as f, open(f"{kept}/rollbild.svg", "rb") as g:
        kept_svg = g.read().replace(KEPT_LICENCE_LINE, b"", 1)
        if f.read() != kept_svg:
            problems.append("rollbild.svg differs from the kept one")
    for size in sizes:
        mean_off = THIN_MEAN_OFF if int(size) < 48 else MEAN_OFF
        problems += differences(f"{drawn}/rollbild-{size}.png", f"{kept}/rollbild-{size}.png", mean_off)
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
