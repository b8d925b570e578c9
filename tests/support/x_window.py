#!/usr/bin/python3
"""What an X window shows, against a screenshot of the game: for the window tests that watch the
window of the Windows program under wine, which no screenshot of the program's own shows.

  x_window.py same WINDOW PNG SCALE [LEFT TOP WIDTH HEIGHT]
      true (exit 0) when the window shows the indexed PNG, each pixel SCALE x SCALE, the part
      LEFT TOP WIDTH HEIGHT of the PNG (in its own pixels) only when given
  x_window.py save WINDOW FILE
      writes what the window shows as a PNG, to look at when a test fails

The window's pixels come from the X server with XGetImage through ctypes, so that no package
is needed; the PNG is read by tools/indexed_png.py, with zlib alone.
"""
import ctypes
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from indexed_png import read_png  # noqa: E402


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("rest", ctypes.c_byte * 256)]


Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


def window_pixels(window):
    """The window's pixels as rows of (red, green, blue), or None when it cannot be read."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                       ctypes.POINTER(XWindowAttributes)]
    # A failed request would end the process in Xlib's default handler: a window that is not
    # there yet is only a look that sees nothing.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x.XSetErrorHandler(handler)
    display = x.XOpenDisplay(None)
    if not display:
        return None
    attributes = XWindowAttributes()
    if not x.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        return None
    image = x.XGetImage(display, window, 0, 0, attributes.width, attributes.height, ALL_PLANES,
                        Z_PIXMAP)
    if not image:
        return None
    im = image.contents
    raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    rows = []
    for y in range(im.height):
        line = raw[y * im.bytes_per_line:y * im.bytes_per_line + im.width * 4]
        rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, im.width * 4, 4)])
    return rows


def png_pixels(path):
    """An indexed PNG of 8 bits a pixel, as the game writes its screenshots: rows of RGB."""
    _, _, palette, rows = read_png(path)
    return [[palette[v] for v in line] for line in rows]


def same(window, png, scale, part):
    shown = window_pixels(window)
    wanted = png_pixels(png)
    if shown is None:
        return False
    left, top, width, height = part or (0, 0, len(wanted[0]), len(wanted))
    # The picture is centred in the window.
    offset_x = (len(shown[0]) - scale * len(wanted[0])) // 2
    offset_y = (len(shown) - scale * len(wanted)) // 2
    if offset_x < 0 or offset_y < 0:
        return False
    for y in range(top * scale, (top + height) * scale):
        row = shown[offset_y + y]
        for x in range(left * scale, (left + width) * scale):
            if row[offset_x + x] != wanted[y // scale][x // scale]:
                return False
    return True


def save(window, path):
    shown = window_pixels(window)
    if shown is None:
        return False
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in shown)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", len(shown[0]), len(shown), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    return True


def main(args):
    if len(args) in (4, 8) and args[0] == "same":
        part = tuple(int(v) for v in args[4:8]) if len(args) == 8 else None
        return 0 if same(int(args[1], 0), args[2], int(args[3]), part) else 1
    if len(args) == 3 and args[0] == "save":
        return 0 if save(int(args[1], 0), args[2]) else 1
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
