#!/usr/bin/python3
"""Writes the page texture (bitmap 10003): sparse paper fibres on white,
which the page views draw with white as the transparent colour over the
page colour. Run it after changing the picture; its output is committed.

    /usr/bin/python3 data/render/make_paper.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 64
WHITE = (255, 255, 255)
FIBRE = (238, 230, 210)
FLECK = (228, 220, 198)


def pixels():
    """A fixed pseudo-random scatter of short fibres and flecks."""
    grid = [[WHITE] * SIZE for _ in range(SIZE)]
    state = 12345
    def rand(n):
        nonlocal state
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        return (state >> 8) % n
    for _ in range(40):
        x, y, dx, dy = rand(SIZE), rand(SIZE), rand(3) - 1, rand(3) - 1
        for step in range(2 + rand(4)):
            grid[(y + dy * step) % SIZE][(x + dx * step + step) % SIZE] = FIBRE
    for _ in range(24):
        grid[rand(SIZE)][rand(SIZE)] = FLECK
    return grid


def bmp24(grid):
    row = (SIZE * 3 + 3) & ~3
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        line = bytearray()
        for r, g, b in grid[y]:
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    head = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(head) + len(data), 0, 0, 14 + len(head)) + head + bytes(data)


if __name__ == "__main__":
    with open(os.path.join(HERE, "paper_10003.bmp"), "wb") as f:
        f.write(bmp24(pixels()))
