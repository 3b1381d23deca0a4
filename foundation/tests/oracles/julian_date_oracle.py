#!/usr/bin/python3
"""Writes data/julian_dates.txt: Julian day numbers of calendar dates.

Each line: year month day day_number. Dates from 15 October 1582 on are
Gregorian, with Python's date.toordinal() + 1721425; earlier dates are in the
Julian calendar, with the standard day-number formula of that calendar.
Years run from 100 to 9999 (years below 100 read as two-digit years). Leap
days exist only where the program's leap-year rule (every 4th year, not every
100th, every 400th) agrees.

Run: /usr/bin/python3 oracles/julian_date_oracle.py > data/julian_dates.txt
"""
import calendar
import datetime
import random

REFORM = (1582, 10, 15)


def julian_calendar_day_number(year, month, day):
    a = (14 - month) // 12
    y = year + 4800 - a
    m = month + 12 * a - 3
    return day + (153 * m + 2) // 5 + 365 * y + y // 4 - 32083


def day_number(year, month, day):
    if (year, month, day) >= REFORM:
        return datetime.date(year, month, day).toordinal() + 1721425
    return julian_calendar_day_number(year, month, day)


def valid(year, month, day):
    return 1 <= day <= calendar.monthrange(year, month)[1]


def main():
    assert julian_calendar_day_number(1582, 10, 4) == 2299160
    assert day_number(1582, 10, 15) == 2299161
    assert day_number(2000, 1, 1) == 2451545
    rng = random.Random(1582)
    dates = set()
    for year in (100, 101, 400, 999, 1000, 1500, 1581, 1582, 1583, 1600, 1700, 1899, 1900,
                 1929, 1930, 1999, 2000, 2029, 2030, 2100, 2400, 9999):
        for month, day in ((1, 1), (2, 28), (2, 29), (3, 1), (12, 31), (6, 30)):
            if valid(year, month, day):
                dates.add((year, month, day))
    for day in range(1, 32):
        dates.add((1582, 10, day) if day <= 4 or day >= 15 else (1582, 9, day))
    for year in range(100, 10000, 3):
        month = rng.randint(1, 12)
        dates.add((year, month, rng.randint(1, calendar.monthrange(year, month)[1])))
    for year, month, day in sorted(dates):
        print(year, month, day, day_number(year, month, day))


if __name__ == '__main__':
    main()
