#!/usr/bin/env python3
"""The page's app icons: a tower of rings with the ball on top, on the game's dark blue,
drawn here so the build needs no image tools. Writes icon-192.png and icon-512.png.

    tools/web_icons.py OUT_DIR
"""
import math
import os
import struct
import sys
import zlib

RING_COLOURS = [(242, 191, 51), (235, 87, 87), (86, 204, 242), (111, 207, 151), (187, 107, 217)]


def pixel(x, y):
    """Colour at (x, y) in a unit square, y down."""
    top, bottom = (40, 44, 92), (16, 16, 24)
    r, g, b = (int(top[i] + (bottom[i] - top[i]) * y) for i in range(3))
    # Five flat rings (ellipses with a hole), the upper ones drawn over the lower.
    for i in reversed(range(5)):
        cy = 0.40 + i * 0.11
        dx, dy = (x - 0.5) / 0.34, (y - cy) / 0.075
        d = dx * dx + dy * dy
        if d <= 1.0 and not (dx * dx + (dy * 1.6) ** 2 <= 0.18):
            shade = 0.75 + 0.25 * (1 - abs(dx))
            r, g, b = (int(c * shade) for c in RING_COLOURS[i])
    if math.hypot(x - 0.5, y - 0.24) <= 0.085:
        r, g, b = (250, 250, 255)
    return r, g, b


def png(size):
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            row.extend(pixel((i + 0.5) / size, (j + 0.5) / size))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in (192, 512):
        with open(os.path.join(out, "icon-%d.png" % size), "wb") as f:
            f.write(png(size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
