#!/usr/bin/python3
"""Writes the program module's pictures: the toolbar strip (bitmap 30001),
the busy pictures (10001-10006), the icons (8000, 10007) and the start-up
sound (30002). Run it after changing a picture; its output is committed.

    /usr/bin/python3 data/program/make_pictures.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b), y from the top."""
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    head = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(head) + len(data), 0, 0, 14 + len(head)) + head + bytes(data)


GREY = (192, 192, 192)
INK = (0, 0, 0)
PAPER = (255, 255, 255)
TEAL = (0, 128, 128)
NAVY = (0, 0, 128)
RED = (192, 0, 0)


def page(x, y):
    if 3 <= x <= 12 and 1 <= y <= 13:
        if x in (3, 12) or y in (1, 13):
            return INK
        return PAPER
    return None


def folder(x, y):
    if 1 <= x <= 14 and 4 <= y <= 12:
        return INK if x in (1, 14) or y in (4, 12) else (255, 255, 128)
    if 2 <= x <= 6 and y == 3:
        return INK
    return None


def disk(x, y):
    if 2 <= x <= 13 and 1 <= y <= 13:
        if 5 <= x <= 10 and 2 <= y <= 5:
            return PAPER
        if 4 <= x <= 11 and 9 <= y <= 12:
            return GREY
        return NAVY
    return None


def printer(x, y):
    if 4 <= x <= 11 and 1 <= y <= 5:
        return PAPER if 5 <= x <= 10 and y >= 2 else INK
    if 1 <= x <= 14 and 6 <= y <= 11:
        return INK if x in (1, 14) or y in (6, 11) else GREY
    return None


def calculator(x, y):
    if 3 <= x <= 12 and 1 <= y <= 13:
        if 5 <= x <= 10 and 3 <= y <= 5:
            return (128, 255, 128)
        if y >= 7 and x % 2 == 1 and y % 2 == 1:
            return PAPER
        return TEAL
    return None


def help_mark(x, y):
    d = math.hypot(x - 7.5, y - 7)
    if d <= 6.5:
        if (5 <= x <= 10 and y == 3) or (x == 10 and 3 <= y <= 6) or (7 <= x <= 8 and 6 <= y <= 8) \
                or (7 <= x <= 8 and y == 10):
            return PAPER
        return NAVY
    return None


def strip(glyphs):
    def pixel(x, y):
        c = glyphs[x // 16](x % 16, y)
        return c if c else GREY
    return bmp24(16 * len(glyphs), 15, pixel)


def busy(frame):
    angle = frame * math.pi / 3

    def pixel(x, y):
        dx, dy = x - 15.5, y - 15.5
        d = math.hypot(dx, dy)
        if d > 14:
            return GREY
        if d > 12.5:
            return INK
        a = math.atan2(dy, dx)
        if abs((a - angle + math.pi) % (2 * math.pi) - math.pi) < 0.35 and d < 11:
            return RED
        return PAPER
    return bmp24(32, 32, pixel)


def icon(pixel):
    """A one-image 32 x 32 icon with 32-bit colour and a mask from pixel's None."""
    xor = bytearray()
    mask = bytearray()
    for y in range(31, -1, -1):
        bits = 0
        line = bytearray()
        for x in range(32):
            c = pixel(x, y)
            if c is None:
                xor += bytes(4)
                bits |= 1 << (31 - x)
            else:
                xor += bytes((c[2], c[1], c[0], 255))
        mask += struct.pack(">I", bits)
    head = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = head + bytes(xor) + bytes(mask)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(image), 22) + image


def program_icon(x, y):
    if 5 <= x <= 26 and 2 <= y <= 29:
        if x in (5, 26) or y in (2, 29):
            return INK
        if 9 <= x <= 22 and y in (8, 12, 16, 20):
            return NAVY
        if 17 <= x <= 22 and 23 <= y <= 26:
            return RED
        return PAPER
    return None


def failure_icon(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    if d <= 14:
        if abs(x - y) <= 2 and 7 <= x <= 24 or abs(x + y - 31) <= 2 and 7 <= x <= 24:
            return PAPER
        return (200, 0, 0)
    return None


def chime():
    rate = 11025
    samples = bytes(int(128 + 60 * math.sin(2 * math.pi * 880 * i / rate) * (1 - i / 1500)) for i in range(1500))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    write("toolbar_30001.bmp", strip([page, folder, disk, printer, calculator, help_mark]))
    for i in range(6):
        write("busy_%d.bmp" % (10001 + i), busy(i))
    write("program_8000.ico", icon(program_icon))
    write("failure_10007.ico", icon(failure_icon))
    write("startup_30002.wav", chime())
