#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws icon group 128: a device taking a download, 32x32 and 16x16, in the 16 standard
colours plus a transparent background. Writes icon/128/32.png and icon/128/16.png next to
this script. Only the standard library is used, so the icons can be redrawn anywhere."""

import pathlib
import struct
import zlib

# The 16 standard colours, then the transparent background.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
    (0, 0, 0),
]
BLACK, DARK_GREEN, NAVY, SILVER, GREY, RED, GREEN, YELLOW, BLUE, WHITE = 0, 2, 4, 7, 8, 9, 10, 11, 12, 15
CLEAR = 16


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[CLEAR] * size for _ in range(size)]

    def fill(self, left, top, right, bottom, colour):
        """Fills the rectangle whose corners are included."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.pixels[y][x] = colour

    def frame(self, left, top, right, bottom, colour):
        self.fill(left, top, right, top, colour)
        self.fill(left, bottom, right, bottom, colour)
        self.fill(left, top, left, bottom, colour)
        self.fill(right, top, right, bottom, colour)

    def arrow_down(self, centre_left, shaft_half, shaft_top, head_top, head_half, tip, fill, edge):
        """A downward arrow whose axis lies between columns centre_left and centre_left + 1."""
        right_axis = centre_left + 1
        self.fill(centre_left - shaft_half + 1, shaft_top, right_axis + shaft_half - 1, head_top - 1, fill)
        self.frame(centre_left - shaft_half, shaft_top - 1, right_axis + shaft_half, head_top, edge)
        for row, y in enumerate(range(head_top, tip + 1)):
            half = head_half - row
            if half < 0:
                break
            self.fill(centre_left - half, y, right_axis + half, y, edge)
            if half > 0 and row > 0:
                self.fill(centre_left - half + 1, y, right_axis + half - 1, y, fill)
        self.fill(centre_left - shaft_half + 1, head_top, right_axis + shaft_half - 1, head_top, fill)


def large():
    c = Canvas(32)
    # The device: a board with pins below, a lit lamp and two lines of text on its face.
    c.fill(4, 15, 27, 26, NAVY)
    c.frame(3, 14, 28, 27, BLACK)
    for x in range(6, 27, 4):
        c.fill(x, 28, x + 1, 30, SILVER)
        c.fill(x, 31, x + 1, 31, GREY)
    c.fill(24, 17, 25, 18, RED)
    c.fill(7, 21, 20, 21, SILVER)
    c.fill(7, 24, 16, 24, SILVER)
    # The download coming in from above.
    c.arrow_down(15, 3, 1, 8, 7, 15, GREEN, DARK_GREEN)
    return c


def small():
    c = Canvas(16)
    c.fill(2, 8, 13, 12, NAVY)
    c.frame(1, 7, 14, 13, BLACK)
    for x in range(3, 13, 3):
        c.fill(x, 14, x, 15, SILVER)
    c.fill(12, 9, 12, 9, RED)
    c.fill(3, 11, 8, 11, SILVER)
    c.arrow_down(7, 1, 1, 4, 4, 8, GREEN, DARK_GREEN)
    return c


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(canvas):
    header = struct.pack(">IIBBBBB", canvas.size, canvas.size, 8, 3, 0, 0, 0)
    palette = b"".join(bytes(colour) for colour in PALETTE)
    alpha = bytes([255] * (len(PALETTE) - 1) + [0])
    rows = b"".join(b"\x00" + bytes(row) for row in canvas.pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"tRNS", alpha) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    folder = pathlib.Path(__file__).resolve().parent / "icon" / "128"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "32.png").write_bytes(png(large()))
    (folder / "16.png").write_bytes(png(small()))


if __name__ == "__main__":
    main()
