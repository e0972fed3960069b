#!/usr/bin/env python3
"""Draws the product icon and writes it as a Windows icon file (16, 32 and 48 pixels, 32 bits with
alpha): a blue box with a zipper down its middle. Run it to remake app/PelkCompress.ico:

    python3 tools/icon/make_icon.py app/PelkCompress.ico
"""
import struct
import sys

TOP = (0x3A, 0x8D, 0xF0)
BOTTOM = (0x1C, 0x4F, 0xA8)
ZIPPER = (0xF5, 0xF7, 0xFA)
SAMPLES = 4


def inside_box(x, y):
    """Rounded square of the unit square, inset a little."""
    inset, radius = 0.06, 0.18
    left, right, top, bottom = inset, 1 - inset, inset, 1 - inset
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def on_zipper(x, y):
    """A band down the middle with alternating teeth and a pull tab near the top."""
    if 0.44 <= x <= 0.56 and 0.12 <= y <= 0.94:
        return True
    tooth = int((y - 0.12) / 0.08)
    if 0.16 <= y <= 0.9 and (y - 0.12) % 0.08 < 0.04:
        return (0.36 <= x < 0.44) if tooth % 2 == 0 else (0.56 < x <= 0.64)
    return 0.38 <= x <= 0.62 and 0.2 <= y <= 0.34


def pixel(px, py, size):
    covered = zipper = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if inside_box(x, y):
                covered += 1
                zipper += on_zipper(x, y)
    if not covered:
        return (0, 0, 0, 0)
    t = py / max(size - 1, 1)
    base = [round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)]
    share = zipper / covered
    rgb = [round(c * (1 - share) + z * share) for c, z in zip(base, ZIPPER)]
    return (*rgb, round(255 * covered / SAMPLES ** 2))


def bitmap_entry(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for py in reversed(range(size)):  # bottom-up
        rows.append(b"".join(bytes((b, g, r, a)) for r, g, b, a in (pixel(px, py, size) for px in range(size))))
    and_stride = ((size + 31) // 32) * 4
    return header + b"".join(rows) + bytes(and_stride * size)


def icon_file(sizes):
    entries = [bitmap_entry(size) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, entries):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(entries)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file([16, 32, 48]))
