#!/usr/bin/python3
"""FitPage checked against an independent re-implementation of the mapping.

Usage: fitpage_oracle.py PROBE [CASES]. Random cases (a fixed seed) go to the
probe, which prints what DeviceMapping computed; every value must agree."""
import math
import random
import subprocess
import sys

POINTS = [0.2, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]


def s16(v):
    v = int(v) & 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def trunc(v):
    return s16(math.trunc(v))


class Mapping:
    def __init__(self, dev):
        self.dev = dev  # rx ry W H w h ox oy
        self.fixed = False
        self.fixed_origin = (0, 0)
        self.addend = 0
        self.origin = [0, 0]
        self.page_res = [1, 1]
        self.dev_res = [1, 1]
        self.units = [72, 72]
        self.zoom = 100
        self.recompute()

    def recompute(self):
        dr, pr = self.dev_res, self.page_res
        if dr[0] == 0 or dr[1] == 0:
            self.p2d = [1.0, 1.0]
            self.pt = [1.0, 1.0]
            self.copy = list(self.origin)
            return 10250
        self.p2d = [dr[i] / pr[i] for i in range(2)]
        if dr == pr:
            self.p2d = [1.0, 1.0]
        self.pt = [1.0, 1.0] if dr == [72, 72] else [dr[i] / self.units[i] if self.units[i] else 1.0 for i in range(2)]
        if self.zoom != 100:
            self.p2d = [f * (self.zoom / 100) for f in self.p2d]
            self.pt = [f * (self.zoom / 100) for f in self.pt]
        self.copy = list(self.origin)
        return 0

    def ask(self):
        self.dev_res = [self.dev[0], self.dev[1]]

    def set_zoom(self, z):
        if z == 0:
            return 6
        self.units = [72, 72]
        self.zoom = z
        self.ask()
        return self.recompute()

    def set_page_res(self, x, y):
        if x == 0 or y == 0:
            return 6
        self.units = [72, 72]
        self.page_res = [x, y]
        self.ask()
        return self.recompute()

    def to_dev(self, axis, v):
        f = self.p2d[axis]
        scaled = v if f == 0 else trunc(f * v)
        return s16(scaled - self.copy[axis])

    def fit(self, l, t, r, b, pw_units, ph_units, centre):
        if pw_units == 0 or ph_units == 0:
            return 6
        if self.fixed:
            l = t = r = b = 0
        x0, y0 = self.to_dev(0, 0), self.to_dev(1, 0)
        pw, ph = self.to_dev(0, pw_units) - x0, self.to_dev(1, ph_units) - y0
        ml, mt = self.to_dev(0, l) - x0, self.to_dev(1, t) - y0
        W, H, w, h, ox, oy = self.dev[2:8]
        if not self.fixed:
            m = math.trunc(self.dev_res[1] / 6)
            mt = max(mt, m)
            start = oy
            if oy < m:
                h -= m - oy
                start = m
            if start + h > H - m:
                h = H - m - start
        if self.dev_res[0]:
            self.units[0] = trunc(self.units[0] * pw / self.dev_res[0] + 0.5)
        if self.dev_res[1]:
            self.units[1] = trunc(self.units[1] * ph / self.dev_res[1] + 0.5)
        if self.fixed:
            self.origin = [s16(self.fixed_origin[0]), s16(self.fixed_origin[1])]
            self.zoom = (100 + self.addend) & 0xFFFF
        else:
            pw, ph = min(pw, w), min(ph, h)
            voff = hoff = 0
            if h > ph:
                voff = min(mt - oy, h - ph)
            if w > pw:
                hoff = (ml - ox) if centre else max(0, math.trunc((W - pw) / 2) - ox)
                hoff = min(hoff, w - pw)
            self.origin = [s16(-hoff), s16(-voff)]
            self.zoom = 100
        self.page_res = [pw_units, ph_units]
        self.dev_res = [s16(pw), s16(ph)]
        return self.recompute()


def case(rng):
    rx = rng.choice([72, 96, 120, 150, 300, 600])
    ry = rng.choice([rx, rx, 72, 300])
    W = rng.randint(500, 5000)
    H = rng.randint(500, 7000)
    w = rng.randint(W // 2, W)
    h = rng.randint(H // 2, H)
    ox = rng.randint(0, W - w)
    oy = rng.randint(0, H - h)
    zoom = rng.choice([100, 100, 50, 75, 150, 200, 333])
    prx, pry = rng.choice([(10, 6), (10, 6), (72, 72), (100, 100)])
    fixed = rng.random() < 0.3
    fx, fy, add = rng.randint(-100, 300), rng.randint(-100, 300), rng.randint(-20, 20)
    l, t, r, b = (rng.randint(0, 8) for _ in range(4))
    pw, ph = rng.choice([(85, 66), (110, 51), (40, 30), (200, 150)])
    centre = rng.randint(0, 1)
    return [rx, ry, W, H, w, h, ox, oy, zoom, prx, pry, int(fixed), fx, fy, add, l, t, r, b,
            pw, ph, centre]


def expected(c):
    m = Mapping(c[0:8])
    s1 = m.set_zoom(c[8])
    s2 = m.set_page_res(c[9], c[10])
    if c[11]:
        m.fixed = True
        m.fixed_origin = (c[12], c[13])
        m.addend = c[14]
    s3 = m.fit(*c[15:22])
    pen = max(1, trunc(POINTS[2] * m.pt[0]))
    pts = max(1, trunc(10 * m.pt[1]))
    return [s1, s2, s3, m.zoom, m.origin[0], m.origin[1], m.units[0], m.units[1],
            m.to_dev(0, 0), m.to_dev(1, 0), m.to_dev(0, c[19]), m.to_dev(1, c[20]), pen, pts]


def main():
    probe = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rng = random.Random(6135)
    cases = [case(rng) for _ in range(n)]
    text = "\n".join(" ".join(str(v) for v in c) for c in cases) + "\n"
    out = subprocess.run([probe], input=text, capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    if len(lines) != n:
        print("probe answered %d of %d cases" % (len(lines), n))
        return 1
    bad = 0
    for c, line in zip(cases, lines):
        got = [int(x) for x in line.split()]
        want = expected(c)
        if got != want:
            bad += 1
            if bad <= 5:
                print("case", c)
                print("  probe ", got)
                print("  oracle", want)
    print("%d cases, %d differ" % (n, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
