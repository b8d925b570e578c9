#!/usr/bin/python3
"""Reads the screenshots the game writes (indexed PNG, 8 bits a pixel) without any library.

    tools/indexed_png.py FILE      prints how many colours the picture uses

The tests read their pictures with this module too: read_png for the game's screenshots,
chunks and unfilter for the other PNGs they meet (the browser's).
"""
import struct
import sys
import zlib

SIGNATURE_BYTES = 8
INDEXED = 3  # PNG's colour type of a picture with a palette


def chunks(data):
    """The (kind, body) of each chunk of a PNG file's bytes, in order."""
    pos = SIGNATURE_BYTES
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length  # length, kind, body, CRC


def paeth(a, b, c):
    """Of the left, upper and upper-left byte, the one nearest to left + upper - upper-left."""
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


# What each of PNG's five filter types predicts a byte from its left, upper and upper-left ones.
PREDICTORS = (lambda a, b, c: 0, lambda a, b, c: a, lambda a, b, c: b,
              lambda a, b, c: (a + b) // 2, paeth)


def unfilter(raw, height, stride, step=1):
    """The rows of a picture, stride bytes each, from the inflated IDAT bytes, each row freed of
    the filter written before it; step is the bytes a pixel, the distance to the left byte."""
    rows, prior = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        predict = PREDICTORS[raw[start]]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            c = prior[x - step] if x >= step else 0
            line[x] = (line[x] + predict(a, prior[x], c)) & 0xFF
        rows.append(bytes(line))
        prior = line
    return rows


def read_png(path):
    """Width, height, palette ((red, green, blue) each) and the colour numbers of the picture,
    a bytes object for each row."""
    width = height = 0
    palette, idat = [], b""
    for kind, body in chunks(open(path, "rb").read()):
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            if (depth, colour_type) != (8, INDEXED):
                raise SystemExit("%s is not an 8-bit indexed PNG" % path)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    return width, height, palette, unfilter(zlib.decompress(idat), height, width)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(len(set(b"".join(read_png(sys.argv[1])[3]))))
