#!/usr/bin/python3
"""Pictures for the window's tests, read without libraries of their own.

    pictures.py shared BIG RAW    BIG (an F12 screenshot) is RAW (the raw --screenshot of the
                                  same moment) with each pixel repeated: prints "WIDTH HEIGHT
                                  COLOURS RAW_WIDTH RAW_HEIGHT", or what differs, with exit 1
    pictures.py count XWD X0 Y0 X1 Y1 RRGGBB
                                  how many pixels of that colour an xwd picture holds in the
                                  rectangle from (X0, Y0) to (X1, Y1), corners included
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from indexed_png import read_png  # noqa: E402


def shared(big_path, raw_path):
    width, height, palette, rows = read_png(big_path)
    raw_width, raw_height, raw_palette, raw_rows = read_png(raw_path)
    if palette != raw_palette:
        raise SystemExit("the palettes differ: %d colours, the raw screen %d"
                         % (len(palette), len(raw_palette)))
    # Each pixel of the picture is the screen's pixel its top left corner falls on.
    for y in range(height):
        source, row = raw_rows[y * raw_height // height], rows[y]
        expected = bytes(source[x * raw_width // width] for x in range(width))
        if row != expected:
            x = next(x for x in range(width) if row[x] != expected[x])
            raise SystemExit("pixel (%d, %d) is colour %d, the screen's (%d, %d) colour %d"
                             % (x, y, row[x], x * raw_width // width, y * raw_height // height,
                                expected[x]))
    print(width, height, len(palette), raw_width, raw_height)


def xwd(path, rows=None, columns=None):
    """Width, height and the 0xRRGGBB pixels of an xwd picture of 24 or 32 bits a pixel: every
    row and column, or only those of the ranges given (quick enough to poll a screen)."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, colours = fields[11], fields[12], fields[19]
    if bits_per_pixel not in (24, 32):
        raise SystemExit("%s has %d bits a pixel, not 24 or 32" % (path, bits_per_pixel))
    size = bits_per_pixel // 8
    start = header_size + 12 * colours
    order = "little" if byte_order == 0 else "big"
    pixels = []
    for y in rows if rows is not None else range(height):
        line = start + y * bytes_per_line
        pixels.append([int.from_bytes(data[line + size * x:line + size * x + size], order) & 0xFFFFFF
                       for x in (columns if columns is not None else range(width))])
    return width, height, pixels


def count(path, x0, y0, x1, y1, colour):
    _, _, pixels = xwd(path, range(y0, y1 + 1), range(x0, x1 + 1))
    print(sum(row.count(colour) for row in pixels))


if __name__ == "__main__":
    if sys.argv[1] == "shared":
        shared(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "count":
        count(sys.argv[2], *(int(v) for v in sys.argv[3:7]), int(sys.argv[7], 16))
    else:
        raise SystemExit(__doc__)
