#!/usr/bin/python3
"""Writes the interview pages' default pictures of the resource library:
bitmap 231 (a page of questions: a speech bubble with a question mark) and
bitmap 232 (a page on the forms: a sheet with ruled lines), 64 x 80 each,
and the workspace screens' drifting pictures, 48 x 32: bitmap 330 (a paper
plane, screen 10105) and bitmap 331 (a sheet with a down arrow, screen
10626); 8-bit in the program palette, into the library's bitmaps/. Run it after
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


def plane(x, y):
    # A paper plane flying up and to the right: two wings meeting at the nose.
    nose = (45, 4)
    if y > 28 or x < 3:
        return PAPER
    # Upper wing: the triangle nose, (3, 16), (20, 20).
    def inside(p, a, b, c):
        def side(u, v, w):
            return (w[0] - v[0]) * (u[1] - v[1]) - (w[1] - v[1]) * (u[0] - v[0])
        s1, s2, s3 = side(p, a, b), side(p, b, c), side(p, c, a)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    p = (x, y)
    if inside(p, nose, (3, 16), (20, 20)):
        return WHITE if not inside(p, nose, (6, 16), (19, 19)) or y % 7 else SHADE
    if inside(p, nose, (20, 20), (26, 28)):
        return TEAL
    if inside(p, nose, (20, 20), (30, 22)):
        return NAVY
    return PAPER


def arrow(x, y):
    # A small sheet and a yellow arrow pointing down beside it.
    if 4 <= x <= 22 and 3 <= y <= 28:
        if x in (4, 22) or y in (3, 28):
            return INK
        return TEAL if y % 5 == 0 and 7 <= x <= 19 else WHITE
    if 31 <= x <= 37 and 4 <= y <= 18:
        return YELLOW if x not in (31, 37) else NAVY
    if 18 <= y <= 28 and abs(x - 34) <= 28 - y:
        return YELLOW if abs(x - 34) < 28 - y - 1 else NAVY
    return PAPER


for name, pixel, w, h in (("page_231.bmp", questions, W, H), ("page_232.bmp", forms, W, H),
                          ("screen_330.bmp", plane, 48, 32), ("screen_331.bmp", arrow, 48, 32)):
    make_bitmaps.write_bmp(name, [[make_bitmaps.nearest(pixel(x, y)) for x in range(w)] for y in range(h)])
