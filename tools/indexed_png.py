#!/usr/bin/python3
"""Reads the screenshots the game writes (indexed PNG, 8 bits a pixel) without any library.

    tools/indexed_png.py FILE      prints how many colours the picture uses
"""
import struct
import sys
import zlib


def read_png(path):
    """The colour numbers of the picture, a bytes object for each row."""
    data = open(path, "rb").read()
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows, prior = [], bytearray(width)
    for y in range(height):
        kind = raw[y * (width + 1)]
        line = bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a = line[x - 1] if x else 0
            b, c = prior[x], prior[x - 1] if x else 0
            p = a + b - c
            near = min((abs(p - a), a), (abs(p - b), b), (abs(p - c), c), key=lambda t: t[0])[1]
            line[x] = (line[x] + [0, a, b, (a + b) // 2, near][kind]) & 0xFF
        rows.append(bytes(line))
        prior = line
    return rows


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(len(set(b"".join(read_png(sys.argv[1])))))
