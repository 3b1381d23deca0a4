#!/usr/bin/python3
"""Writes the resource library's pictures into bitmaps/: 8-bit BMPs whose
colours are all colours of the program palette (bitmap 5600), drawn here
from simple shapes. Run it after changing a picture; its output is committed.

    /usr/bin/python3 data/reslib/make_bitmaps.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bitmaps")

# The twenty static colours keep their system places: 0-9 and 246-255.
STATIC_LOW = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
              (0, 128, 128), (192, 192, 192), (192, 220, 192), (166, 202, 240)]
STATIC_HIGH = [(255, 251, 240), (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

# Every colour the program names: the workspace style, the colour texts.
NAMED = [(57, 148, 156), (255, 247, 222), (16, 57, 148), (242, 238, 208), (87, 87, 85),
         (44, 44, 32), (255, 232, 72), (238, 229, 203), (201, 200, 174), (191, 189, 175),
         (165, 181, 222), (153, 153, 135), (117, 100, 95), (115, 123, 140), (110, 109, 97),
         (196, 196, 196), (255, 0, 128), (255, 128, 0), (36, 104, 112), (92, 176, 184),
         (224, 240, 242), (248, 248, 248), (64, 64, 64), (232, 232, 232)]


def mix(a, b, fa, fb):
    return tuple((fa * x + fb * y) // (fa + fb) for x, y in zip(a, b))


def build_palette():
    middle = []
    seen = set(STATIC_LOW + STATIC_HIGH)

    def add(c):
        if c not in seen and len(middle) < 236:
            seen.add(c)
            middle.append(c)

    for c in NAMED:
        add(c)
    levels = (0, 64, 128, 192, 255)
    for r in levels:
        for g in levels:
            for b in levels:
                add((r, g, b))
    # Ramps between the main colours and white, black and each other, for
    # smoothed text.
    main = NAMED[:6] + [NAMED[18], NAMED[19]]
    for c in main:
        for other in ((255, 255, 255), (0, 0, 0), NAMED[0], NAMED[7]):
            for fa, fb in ((5, 3), (3, 5), (1, 7), (1, 1)):
                add(mix(c, other, fa, fb))
    g = 8
    while len(middle) < 236:
        add((g, g, g))
        g += 8
        if g > 255:
            break
    assert len(middle) == 236, len(middle)
    return STATIC_LOW + middle + STATIC_HIGH


PALETTE = build_palette()
INDEX = {c: i for i, c in reversed(list(enumerate(PALETTE)))}


def nearest(c):
    if c in INDEX:
        return INDEX[c]
    return min(range(256), key=lambda i: sum((p - q) ** 2 for p, q in zip(PALETTE[i], c)))


def write_bmp(name, pixels, colours=None):
    """pixels: rows top to bottom of palette indices; colours: the table
    (the whole palette unless given)."""
    table = colours if colours is not None else PALETTE
    h = len(pixels)
    w = len(pixels[0])
    stride = (w + 3) & ~3
    image = b""
    for row in reversed(pixels):
        image += bytes(row) + bytes(stride - w)
    header_size = 14 + 40 + 4 * len(table)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(image), 2835, 2835,
                       len(table), 0)
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(image), 0, 0, header_size)
    rgbq = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in table)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(file_header + info + rgbq + image)


def canvas(w, h, colour):
    i = nearest(colour)
    return [[i] * w for _ in range(h)]


def rect(px, l, t, r, b, colour):
    i = nearest(colour)
    for y in range(max(0, t), min(len(px), b)):
        for x in range(max(0, l), min(len(px[0]), r)):
            px[y][x] = i


def frame(px, l, t, r, b, light, dark):
    rect(px, l, t, r, t + 1, light)
    rect(px, l, t, l + 1, b, light)
    rect(px, l, b - 1, r, b, dark)
    rect(px, r - 1, t, r, b, dark)


WHITE, BLACK = (255, 255, 255), (0, 0, 0)
TEAL, CREAM, NAVY = NAMED[0], NAMED[1], NAMED[2]
FACE, SHADE, DEEP = NAMED[7], NAMED[9], NAMED[12]
KEY = (255, 0, 255)  # the transparent colour of the glyphs


def palette_picture():
    # 16 x 16 cells of 2 x 2 pixels, one per palette index.
    return [[(y // 2) * 16 + (x // 2) for x in range(32)] for y in range(32)]


def push_faces():
    # Four faces of 96 x 24 (normal, pressed, focused, disabled), stacked.
    px = canvas(96, 96, FACE)
    for n in range(4):
        t = 24 * n
        body = (FACE, SHADE, FACE, (232, 232, 232))[n]
        rect(px, 0, t, 96, t + 24, body)
        if n == 1:
            frame(px, 0, t, 96, t + 24, DEEP, WHITE)
        else:
            frame(px, 0, t, 96, t + 24, WHITE, DEEP)
            frame(px, 1, t + 1, 95, t + 23, CREAM, SHADE)
        if n == 2:
            frame(px, 3, t + 3, 93, t + 21, NAVY, NAVY)
    return px


def stacked_faces(w, h, bodies, inset):
    # Four faces of w x h stacked (normal, pressed, focused, disabled): each
    # in its body colour, raised but the pressed one, the focused one ringed
    # in navy inset pixels in.
    px = canvas(w, 4 * h, FACE)
    for k in range(4):
        t = h * k
        rect(px, 0, t, w, t + h, bodies[k])
        if k == 1:
            frame(px, 0, t, w, t + h, DEEP, WHITE)
        else:
            frame(px, 0, t, w, t + h, WHITE, DEEP)
        if k == 2:
            frame(px, inset, t + inset, w - inset, t + h - inset, NAVY, NAVY)
    return px


def item_type_faces(n):
    # Four faces of 180 x 32 (normal, pressed, focused, disabled), stacked;
    # a square of the type's own colour sits at the left of each.
    marks = (NAVY, TEAL, (148, 57, 16), (57, 148, 16), (148, 16, 148), (16, 148, 148), (110, 109, 97))
    px = stacked_faces(180, 32, (CREAM, SHADE, CREAM, (232, 232, 232)), 3)
    for k in range(4):
        t = 32 * k
        mark = marks[n] if k != 3 else SHADE
        rect(px, 8, t + 8, 24, t + 24, mark)
    return px


def glyphs(radio):
    # Four glyphs of 13 x 13 in a row: off, on, disabled off, disabled on.
    px = canvas(52, 13, KEY)
    grey = (128, 128, 128)
    for n in range(4):
        l = 13 * n
        ink = grey if n >= 2 else NAVY
        for y in range(13):
            for x in range(13):
                inside = ((x - 6) ** 2 + (y - 6) ** 2 <= 36) if radio else (0 <= x < 13)
                edge = ((x - 6) ** 2 + (y - 6) ** 2 >= 25) if radio else (
                    x in (0, 12) or y in (0, 12))
                if inside:
                    px[y][l + x] = nearest(ink if edge else WHITE)
        if n in (1, 3):
            if radio:
                rect(px, l + 4, 4, l + 9, 9, ink)
            else:
                for k in range(7):
                    y = 6 + k if k < 3 else 9 - (k - 3)
                    rect(px, l + 3 + k, y - 1, l + 4 + k, y + 1, ink)
    return px


def caption_buttons(mark):
    # Four faces of 20 x 18 stacked; mark 'x' closes, '-' collapses.
    px = canvas(20, 72, TEAL)
    for n in range(4):
        t = 18 * n
        rect(px, 0, t, 20, t + 18, (TEAL, NAMED[18], NAMED[19], (115, 123, 140))[n])
        frame(px, 0, t, 20, t + 18, (224, 240, 242), NAMED[18])
        ink = WHITE if n != 3 else (196, 196, 196)
        if mark == "x":
            for k in range(8):
                rect(px, 6 + k, t + 5 + k, 7 + k, t + 6 + k, ink)
                rect(px, 13 - k, t + 5 + k, 14 - k, t + 6 + k, ink)
        else:
            rect(px, 5, t + 8, 15, t + 10, ink)
    return px


def bar_buttons():
    # Four faces of 64 x 20 stacked, for the status line's button.
    px = canvas(64, 80, FACE)
    for n in range(4):
        t = 20 * n
        rect(px, 0, t, 64, t + 20, (CREAM, FACE, CREAM, (232, 232, 232))[n])
        frame(px, 0, t, 64, t + 20, WHITE if n != 1 else SHADE, SHADE if n != 1 else WHITE)
    return px


def backdrop():
    # A 64 x 64 tile: a teal ground with a faint diagonal weave.
    px = canvas(64, 64, TEAL)
    light = NAMED[19]
    for y in range(64):
        for x in range(64):
            if (x + y) % 16 == 0 or (x - y) % 16 == 0:
                px[y][x] = nearest(mix(TEAL, light, 1, 1))
    return px


def frame_pieces(ground, edge):
    # A 3 x 3 grid of 16 x 16 frame pieces (corners, edges, middle).
    px = canvas(48, 48, ground)
    frame(px, 0, 0, 48, 48, edge, edge)
    frame(px, 2, 2, 46, 46, WHITE, SHADE)
    return px


def wheel():
    # Eight 20 x 20 frames of a wheel whose bright spoke turns by 45 degrees.
    import math
    px = canvas(160, 20, KEY)
    for n in range(8):
        cx, cy = 20 * n + 10, 10
        for y in range(20):
            for x in range(20 * n, 20 * n + 20):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= 8.5:
                    px[y][x] = nearest(CREAM if d <= 7 else NAVY)
        for k in range(8):
            a = math.pi * 2 * k / 8
            colour = (255, 232, 72) if k == n else TEAL
            for r in range(2, 8):
                x = int(round(cx - 0.5 + r * math.cos(a)))
                y = int(round(cy - 0.5 + r * math.sin(a)))
                px[y][x] = nearest(colour)
    return px


def panel_frame_parts(g, h):
    # The picture panel's frame: eight cells g wide across, two h tall down.
    # Column 0 the left edge, 1-2 the top (upper row) and bottom (lower row)
    # edges, 3 the right edge, 4 the left corners, 5 the right corners,
    # 6-7 the centre fill.
    px = canvas(8 * g, 2 * h, FACE)
    rect(px, 0, 0, g, 2 * h, NAVY)
    rect(px, 0, 0, 1, 2 * h, WHITE)
    rect(px, g, 0, 3 * g, h, NAVY)
    rect(px, g, 0, 3 * g, 1, WHITE)
    rect(px, g, h, 3 * g, 2 * h, NAVY)
    rect(px, g, 2 * h - 1, 3 * g, 2 * h, DEEP)
    rect(px, 3 * g, 0, 4 * g, 2 * h, NAVY)
    rect(px, 4 * g - 1, 0, 4 * g, 2 * h, DEEP)
    rect(px, 4 * g, 0, 6 * g, 2 * h, NAVY)
    rect(px, 4 * g, 0, 4 * g + 1, h, WHITE)
    rect(px, 4 * g, 0, 5 * g, 1, WHITE)
    rect(px, 6 * g - 1, h, 6 * g, 2 * h, DEEP)
    rect(px, 5 * g, 2 * h - 1, 6 * g, 2 * h, DEEP)
    rect(px, 6 * g, 0, 8 * g, 2 * h, CREAM)
    return px


def panel_button_faces():
    # Four faces of 64 x 22 (normal, pressed, focused, disabled), stacked.
    return stacked_faces(64, 22, (FACE, SHADE, FACE, (232, 232, 232)), 2)


def panel_default_picture():
    # The picture a clip without one shows: a cream card with a teal band and
    # a navy play mark.
    w, h = 200, 96
    px = canvas(w, h, CREAM)
    rect(px, 0, 0, w, 14, TEAL)
    frame(px, 0, 0, w, h, NAVY, NAVY)
    cx, cy = w // 2, 55
    for y in range(-20, 21):
        rect(px, cx - 12, cy + y, cx - 12 + (20 - abs(y)) * 3 // 2, cy + y + 1, NAVY)
    return px


def framed_picture():
    # The framed pages' picture: a page of lines on the cream ground with a
    # teal tick, one entry of a list being looked at.
    w, h = 48, 36
    px = canvas(w, h, CREAM)
    rect(px, 10, 3, 32, 33, WHITE)
    frame(px, 10, 3, 32, 33, SHADE, DEEP)
    for y in range(8, 30, 5):
        rect(px, 14, y, 28, y + 2, NAVY)
    for i in range(6):
        rect(px, 30 + i, 22 + i, 33 + i, 25 + i, TEAL)
    for i in range(10):
        rect(px, 35 + i, 27 - i * 2, 38 + i, 30 - i * 2, TEAL)
    return px


def library_emblem():
    # The library window's emblem (bitmap 25803): an open book of two cream
    # pages with navy lines, its spine teal, on the key colour.
    w, h = 28, 28
    key = nearest(KEY)
    px = [[key] * w for _ in range(h)]
    rect(px, 1, 6, 13, 24, CREAM)
    rect(px, 15, 6, 27, 24, CREAM)
    frame(px, 1, 6, 13, 24, NAVY, NAVY)
    frame(px, 15, 6, 27, 24, NAVY, NAVY)
    rect(px, 13, 5, 15, 25, TEAL)
    for y in range(10, 22, 3):
        rect(px, 3, y, 11, y + 1, NAVY)
        rect(px, 17, y, 25, y + 1, NAVY)
    return px


def heading_bullet(n):
    # A 16 x 16 disc in the colour of item type 301 + 2n's square, with a
    # lighter middle, on the workspace's cream.
    marks = (NAVY, (148, 57, 16), (148, 16, 148), (110, 109, 97))
    px = canvas(16, 16, CREAM)
    edge, middle = nearest(marks[n]), nearest(mix(marks[n], WHITE, 2, 1))
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 7.5 ** 2:
                px[y][x] = edge
            if d <= 3.5 ** 2:
                px[y][x] = middle
    return px


def tab_face(selected):
    # One 48 x 22 tab hanging below the pane, its middle 24 columns the
    # stretchable slice. The selected tab is the page's cream, open at the
    # top where it meets the page; the others are a shade darker, closed
    # by a line under the page. The lower corners are cut to the key colour.
    w, h = 48, 22
    px = canvas(w, h, CREAM if selected else NAMED[8])
    key = nearest(KEY)
    rect(px, 0, 0, 1, h, WHITE if selected else SHADE)
    rect(px, w - 1, 0, w, h, DEEP)
    rect(px, 0, h - 1, w, h, DEEP)
    if selected:
        rect(px, 1, h - 4, w - 1, h - 1, TEAL)
    else:
        rect(px, 0, 0, w, 1, DEEP)
        rect(px, 1, 1, w - 1, 2, SHADE)
    for k in range(3):
        for x in range(3 - k):
            px[h - 1 - k][x] = key
            px[h - 1 - k][w - 1 - x] = key
        px[h - 1 - k][3 - k] = nearest(DEEP)
        px[h - 1 - k][w - 4 + k] = nearest(DEEP)
    return px


def navigation_marks():
    # Five 16 x 16 cells in a row on the key colour: 1 a form, 2 a form
    # visited, 3 a page entry, 4 a page entry visited, 5 the current row's
    # bullet. A visited mark is the teal tick over the cell's picture.
    px = canvas(80, 16, KEY)

    def sheet(l):
        rect(px, l + 3, 1, l + 13, 15, WHITE)
        frame(px, l + 3, 1, l + 13, 15, NAVY, NAVY)
        rect(px, l + 10, 1, l + 13, 4, KEY)
        rect(px, l + 10, 1, l + 11, 4, NAVY)
        rect(px, l + 10, 4, l + 13, 5, NAVY)
        for y in (6, 9, 12):
            rect(px, l + 5, y, l + 11, y + 1, NAVY)

    def entry(l):
        rect(px, l + 3, 3, l + 13, 13, WHITE)
        frame(px, l + 3, 3, l + 13, 13, NAVY, NAVY)
        rect(px, l + 5, 7, l + 11, 9, SHADE)

    def tick(l):
        for i in range(4):
            rect(px, l + 2 + i, 8 + i, l + 5 + i, 11 + i, TEAL)
        for i in range(8):
            rect(px, l + 6 + i, 10 - i, l + 9 + i, 13 - i, TEAL)

    sheet(0)
    sheet(16)
    tick(16)
    entry(32)
    entry(48)
    tick(48)
    for y in range(3, 13):
        reach = 6 - abs(y - 7.5) + 0.5
        rect(px, 64 + 5, y, 64 + 5 + int(reach * 1.2) + 1, y + 1, NAVY)
    return px


def vga16():
    levels = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
              (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
              (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    return levels


def review_picture(size, colour, mark):
    """A state picture of the review panel: a disc on the key colour with a
    white mark; mark(x, y) says which pixels of the disc are marked."""
    key = nearest((255, 0, 255))
    px = [[key] * size for _ in range(size)]
    c = (size - 1) / 2.0
    r = size / 2.0 - 1
    disc, rim, white = nearest(colour), nearest((44, 44, 32)), nearest((255, 255, 255))
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= r:
                px[y][x] = rim if d > r - 1.5 else (white if mark(x, y) else disc)
    return px


def review_pictures():
    """11102 (nothing to review or the end), 11101 (an item to look at),
    11100 (an item in error): 32, 40 and 28 pixels square."""
    idle = review_picture(32, (128, 128, 128), lambda x, y: abs(y - 16) <= 2 and 8 <= x < 24)
    tick = review_picture(40, (0, 128, 0), lambda x, y: (10 <= x <= 18 and abs((y - 24) + (x - 12)) <= 2)
                          or (18 <= x <= 30 and abs((y - 24) - (x - 18) * 1.1 + 12) <= 2))
    alert = review_picture(28, (255, 128, 0), lambda x, y: abs(x - 14) <= 1 and (5 <= y <= 16 or 20 <= y <= 22))
    return {"review_11102.bmp": idle, "review_11101.bmp": tick, "review_11100.bmp": alert}


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp("palette_5600.bmp", palette_picture())
    write_bmp("palette_51.bmp", palette_picture())
    vga = vga16()
    write_bmp("palette_50.bmp", [[(y // 2) * 4 + x // 2 for x in range(8)] for y in range(8)], vga)
    write_bmp("push_81.bmp", push_faces())
    for n in range(7):
        write_bmp("types_%d.bmp" % (301 + n), item_type_faces(n))
    for n in range(4):
        write_bmp("bullet_%d.bmp" % (311 + 2 * n), heading_bullet(n))
    write_bmp("check_66.bmp", glyphs(False))
    write_bmp("radio_61.bmp", glyphs(True))
    write_bmp("caption_100.bmp", caption_buttons("-"))
    write_bmp("caption_103.bmp", caption_buttons("x"))
    write_bmp("wheel_104.bmp", wheel())
    write_bmp("bar_1062.bmp", bar_buttons())
    write_bmp("backdrop_111.bmp", backdrop())
    write_bmp("frame_112.bmp", frame_pieces(CREAM, NAVY))
    write_bmp("frame_114.bmp", frame_pieces(FACE, TEAL))
    write_bmp("picture_25706.bmp", panel_default_picture())
    write_bmp("frame_25707.bmp", panel_frame_parts(4, 4))
    write_bmp("button_25722.bmp", panel_button_faces())
    write_bmp("picture_650.bmp", framed_picture())
    write_bmp("emblem_25803.bmp", library_emblem())
    # The library windows' bitmap buttons: four faces of 56 x 22, stacked.
    write_bmp("button_25808.bmp", stacked_faces(56, 22, (FACE, SHADE, FACE, (232, 232, 232)), 2))
    # The reference window's Close button: four faces of 40 x 20, stacked.
    write_bmp("close_25858.bmp", stacked_faces(40, 20, (FACE, SHADE, FACE, (232, 232, 232)), 2))
    write_bmp("tab_600.bmp", tab_face(False))
    write_bmp("tab_601.bmp", tab_face(True))
    write_bmp("marks_602.bmp", navigation_marks())
    for name, pixels in review_pictures().items():
        write_bmp(name, pixels)
    with open(os.path.join(OUT, "palette.txt"), "w") as f:
        f.write("# index red green blue: the program palette (bitmap 5600)\n")
        for i, (r, g, b) in enumerate(PALETTE):
            f.write("%d %d %d %d\n" % (i, r, g, b))


if __name__ == "__main__":
    main()
