#!/usr/bin/python3
"""Writes data/fixed_decimal_cases.txt: FixedDecimal results computed with
Python's decimal module.

Each line: op a_mantissa a_scale b_mantissa b_scale -> mantissa scale code dir
  op     add, sub, mul, div (b is the second operand);
         up, down, near (b_mantissa is the number of places, b_scale 0);
         report, at (RoundReport, MantissaAt: b_mantissa places).
  code   the overflow handler's code (0 when it is not called).
  dir    the direction word of report and at (0 otherwise).

The range of every operation is +-MAX: a result of -2**31 is the negative
overflow, and an operand of -2**31 is the exact number it stands for.

Run: /usr/bin/python3 oracles/fixed_decimal_oracle.py > data/fixed_decimal_cases.txt
and  /usr/bin/python3 oracles/fixed_decimal_oracle.py --edges > data/fixed_decimal_edges.txt
(the operations at -2**31: the sums that went wrong there and their
neighbours at every scale, and every operation on that mantissa; op abs is
Abs).
"""
import random
import sys
from decimal import (Decimal, Context, ROUND_CEILING, ROUND_DOWN, ROUND_FLOOR,
                     ROUND_HALF_UP, localcontext)

MAX = 2**31 - 1
MIN = -2**31
OVERFLOW = (MAX, 0, 9, 0)


def fits(v):
    return MIN <= v <= MAX


def value(m, s):
    return Decimal(m).scaleb(-s)


def mantissa_of(d, places):
    return int(d.scaleb(places))


def quantize(d, places, rounding):
    with localcontext(Context(prec=80)):
        return d.quantize(Decimal(1).scaleb(-places), rounding=rounding)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def add(am, a_s, bm, bs):
    """The exact sum at the finer scale, else rounded half away from zero at
    the most places (down to the coarser scale) at which it fits in
    +-MAX; none fitting is the overflow of the sum's sign."""
    fs, cs = max(a_s, bs), min(a_s, bs)
    with localcontext(Context(prec=80)):
        exact = value(am, a_s) + value(bm, bs)
    for places in range(fs, cs - 1, -1):
        m = mantissa_of(quantize(exact, places, ROUND_HALF_UP), places)
        if abs(m) <= MAX:
            return (m, places, 0, 0)
    return (MAX if exact > 0 else -MAX, 0, 9, 0)


def multiply(am, a_s, bm, bs):
    p = abs(am) * abs(bm)
    places = a_s + bs
    while (p > MAX and places > 0) or places > 9:
        p //= 10
        places -= 1
    if p > MAX:
        return OVERFLOW
    if p == 0:
        return (0, 0, 0, 0)
    with localcontext(Context(prec=80)):
        exact = value(am, a_s) * value(bm, bs)
    return (mantissa_of(quantize(exact, places, ROUND_DOWN), places), places, 0, 0)


def divide(am, a_s, bm, bs):
    if bm == 0:
        return (MAX, 0, 8, 0)
    if am == 0:
        return (0, 0, 0, 0)

    def whole_at(t):  # floor(|a / b| * 10^t)
        return (abs(am) * 10**(bs + t)) // (abs(bm) * 10**a_s)

    places = a_s
    while whole_at(places) < 10**8 and places < 9:
        places += 1
    while places > 0 and whole_at(places) > 999999999:
        places -= 1
    if whole_at(places) > 999999999:
        return OVERFLOW
    with localcontext(Context(prec=80)):
        exact = value(am, a_s) / value(bm, bs)
    return (mantissa_of(quantize(exact, places, ROUND_DOWN), places), places, 0, 0)


MODES = {'up': ROUND_CEILING, 'down': ROUND_FLOOR, 'near': ROUND_HALF_UP}


def more_places(m, s, t, max_places=9):
    k = t - s
    if t > max_places or k > 9 or abs(m * 10**k) > MAX:
        return None
    return m * 10**k


def round_to(op, m, s, t):
    if t < s:
        return (mantissa_of(quantize(value(m, s), t, MODES[op]), t), t, 0, 0)
    if t == s:
        return (m, s, 0, 0)
    grown = more_places(m, s, t)
    return OVERFLOW if grown is None else (grown, t, 0, 0)


def direction(rounded, exact):
    return 0 if rounded == exact else (1 if rounded < exact else 2)


def report(m, s, t):
    if t >= s:
        return (m, s, 0, 0)
    r = quantize(value(m, s), t, ROUND_HALF_UP)
    return (mantissa_of(r, t), t, 0, direction(r, value(m, s)))


def mantissa_at(m, s, t):
    if t < s:
        r = quantize(value(m, s), t, ROUND_HALF_UP)
        return (mantissa_of(r, t), 0, 0, direction(r, value(m, s)))
    if t == s:
        return (m, 0, 0, 0)
    grown = more_places(m, s, t, max_places=s + 9)  # only a mantissa: any places
    return (MAX, 0, 9, 0) if grown is None else (grown, 0, 0, 0)


SPECIAL = [0, 1, -1, 5, -5, 9, 15, -15, 25, 99, 100, 1000, 214748364, 214748365,
           -214748364, -214748365, 300000000, -300000000, 999999999, 1000000000,
           2147483646, MAX, -MAX]


def mantissa(rng):
    kind = rng.randrange(5)
    if kind == 0:
        return rng.choice(SPECIAL)
    if kind == 1:
        return rng.randint(-1000, 1000)
    if kind == 2:
        return rng.randint(-10**6, 10**6)
    if kind == 3:
        return rng.randint(-10**9, 10**9)
    return rng.randint(-MAX, MAX)


def absolute(m, s):
    return (abs(m), s, 0, 0) if abs(m) <= MAX else OVERFLOW


# The sums that went wrong at -2**31 (a, b with their scales): -2147483647 +
# -1.5; 6688231.06 - -2147483.648; 0 - -2147483.648.
REPRODUCERS = [('add', -MAX, 0, -15, 1), ('sub', 668823106, 2, MIN, 3), ('sub', 0, 0, MIN, 3)]


def neighbours(m):
    return sorted(set(max(MIN, min(MAX, m + d)) for d in (-1, 0, 1)))


def edges(emit):
    """The reproducers and their neighbours: each mantissa and its two
    neighbours, the mirrored signs, at every pair of scales; then every
    operation on an operand of -2**31 at every scale."""
    for op, am, _, bm, _ in REPRODUCERS:
        for sign in (1, -1):
            for a in neighbours(sign * am):
                for b in neighbours(sign * bm):
                    for a_s in range(10):
                        for bs in range(10):
                            emit(op, a, a_s, b, bs, add(a, a_s, b if op == 'add' else -b, bs))
    for s in range(10):
        for other in (1, -1, 2, 10, MIN, MAX, -MAX):
            for os_ in (0, 3, 9):
                emit('mul', MIN, s, other, os_, multiply(MIN, s, other, os_))
                emit('div', MIN, s, other, os_, divide(MIN, s, other, os_))
                emit('div', other, os_, MIN, s, divide(other, os_, MIN, s))
        for t in range(12):
            for op in ('up', 'down', 'near'):
                emit(op, MIN, s, t, 0, round_to(op, MIN, s, t))
            emit('report', MIN, s, t, 0, report(MIN, s, t))
            emit('at', MIN, s, t, 0, mantissa_at(MIN, s, t))
        emit('abs', MIN, s, 0, 0, absolute(MIN, s))
        emit('abs', -MAX, s, 0, 0, absolute(-MAX, s))


def main():
    rng = random.Random(20261221)
    lines = []

    def emit(op, am, a_s, bm, bs, result):
        if result is not None:
            lines.append('%s %d %d %d %d -> %d %d %d %d' % ((op, am, a_s, bm, bs) + result))

    if '--edges' in sys.argv:
        edges(emit)
        print('\n'.join(lines))
        return
    for _ in range(1500):
        am, a_s, bm, bs = mantissa(rng), rng.randrange(10), mantissa(rng), rng.randrange(10)
        emit('add', am, a_s, bm, bs, add(am, a_s, bm, bs))
        emit('sub', am, a_s, bm, bs, add(am, a_s, -bm, bs))
        emit('mul', am, a_s, bm, bs, multiply(am, a_s, bm, bs))
        emit('div', am, a_s, bm, bs, divide(am, a_s, bm, bs))
    for _ in range(600):
        m, s, t = mantissa(rng), rng.randrange(10), rng.randrange(12)
        for op in ('up', 'down', 'near'):
            emit(op, m, s, t, 0, round_to(op, m, s, t))
        emit('report', m, s, t, 0, report(m, s, t))
        emit('at', m, s, t, 0, mantissa_at(m, s, t))
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
