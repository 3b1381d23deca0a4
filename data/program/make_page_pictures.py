#!/usr/bin/python3
"""Writes the interview pages' default pictures of the resource library:
bitmap 231 (a page of questions: a speech bubble with a question mark) and
bitmap 232 (a page on the forms: a sheet with ruled lines), 64 x 80 each,
8-bit in the program palette, into the library's bitmaps/. Run it after
changing a picture; its output is committed.

    /usr/bin/python3 data/program/make_page_pictures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reslib"))
import make_bitmaps  # noqa: E402  (the program palette and the library's writer)

PAPER = (242, 238, 208)
NAVY = (16, 57, 148)
TEAL = (57, 148, 156)
INK = (44, 44, 32)
WHITE = (255, 255, 255)
YELLOW = (255, 232, 72)
SHADE = (201, 200, 174)
W, H = 64, 80


def questions(x, y):
    # A round bubble with a tail, a question mark inside.
    cx, cy, r = 32, 32, 26
    d = (x - cx) ** 2 + (y - cy) ** 2
    tail = 14 <= x <= 30 and 52 <= y <= 72 and (x - 14) >= (y - 52) * 0.8 - 2 and x - 14 <= (y - 52) * 0.1 + 16 - (y - 52) * 0.75
    if d <= (r - 3) ** 2:
        ring = 6 ** 2 <= (x - 32) ** 2 + (y - 24) ** 2 <= 11 ** 2 and (y <= 26 or x >= 34)
        stem = 29 <= x <= 35 and 33 <= y <= 40
        dot = 29 <= x <= 35 and 45 <= y <= 50
        return NAVY if ring or stem or dot else WHITE
    if d <= r ** 2 or tail:
        return NAVY
    return PAPER


def forms(x, y):
    # A sheet with a folded corner, ruled lines and a yellow highlighted line.
    if not (8 <= x <= 55 and 4 <= y <= 75):
        return PAPER
    if x >= 42 and y <= 17 and (x - 42) > (y - 4):
        return PAPER
    if x >= 42 and y <= 17:
        return SHADE if (x - 42) >= (y - 4) - 1 else WHITE
    if x in (8, 55) or y in (4, 75) or (x - 42) == (y - 4) and y <= 17:
        return INK
    if 40 <= y <= 45 and 13 <= x <= 50:
        return YELLOW if y not in (40, 45) else TEAL
    if y % 8 == 0 and 24 <= y <= 68 and 13 <= x <= 50:
        return TEAL
    return WHITE


for name, pixel in (("page_231.bmp", questions), ("page_232.bmp", forms)):
    make_bitmaps.write_bmp(name, [[make_bitmaps.nearest(pixel(x, y)) for x in range(W)] for y in range(H)])
