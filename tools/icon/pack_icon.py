#!/usr/bin/env python3
"""Packs rendered PNGs of the product icon into a Windows icon file of 32-bit bitmap entries (with
alpha), the form the program's own icon reader and every Windows version take:

    python3 tools/icon/pack_icon.py OUT.ico 16.png 32.png 48.png

Only what the renderer writes is read: 8-bit RGBA, not interlaced.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    position, compressed = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit(f"{path}: only 8-bit RGBA, not interlaced, is packed")
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    return width, height, unfilter(zlib.decompress(compressed), width, height)


def paeth(left, up, upper_left):
    estimate = left + up - upper_left
    near = min((abs(estimate - left), 0), (abs(estimate - up), 1), (abs(estimate - upper_left), 2))[1]
    return (left, up, upper_left)[near]


def unfilter(raw, width, height):
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            upper_left = previous[x - 4] if x >= 4 else 0
            predictor = (0, left, previous[x], (left + previous[x]) // 2,
                         paeth(left, previous[x], upper_left))[kind]
            row[x] = (row[x] + predictor) & 0xFF
        rows.append(bytes(row))
        previous = row
    return rows


def bitmap_entry(width, height, rows):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(
        b"".join(bytes((row[i + 2], row[i + 1], row[i], row[i + 3])) for i in range(0, len(row), 4))
        for row in reversed(rows))  # bottom-up, BGRA
    mask = bytes(((width + 31) // 32) * 4 * height)  # all drawn: the alpha channel decides
    return header + pixels + mask


def icon_file(images):
    entries = [bitmap_entry(*image) for image in images]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (width, height, _), data in zip(images, entries):
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(entries)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: pack_icon.py OUT.ico IMAGE.png...")
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file([read_png(path) for path in sys.argv[2:]]))
