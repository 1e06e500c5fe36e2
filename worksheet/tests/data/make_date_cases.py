#!/usr/bin/python3
"""Makes date_cases.tsv: where every month of the serial day numbers starts,
on the 1900 and the 1904 base, and the date and time of a set of serials
with a time of day, all worked out with Python's datetime.

    /usr/bin/python3 make_date_cases.py > date_cases.tsv
    /usr/bin/python3 make_date_cases.py --check date_cases.tsv

Lines:
    month <base> <serial of the 1st> <year> <month 1-12> <weekday, 0 Sunday>
    time <serial as a hexadecimal float> <yyyy-mm-dd HH:MM:SS>
The 1900 base counts 29 February 1900 as serial 60; its serials 1 to 59
are date(1899, 12, 31) + S and from 61 on date(1899, 12, 30) + S. The 1904
base is date(1904, 1, 1) + S. Times are the serial's fraction of a day
rounded to whole seconds (halves up), a full day carrying into the date.
"""
import datetime
import math
import random
import sys
from fractions import Fraction

LAST = 65535  # the last day number: 4 June 2079
D1900 = datetime.date(1899, 12, 30)
D1904 = datetime.date(1904, 1, 1)


def date_1900(s):
    if s <= 59:
        return datetime.date(1899, 12, 31) + datetime.timedelta(s)
    return D1900 + datetime.timedelta(s)


def weekday(d):
    return (d.weekday() + 1) % 7  # Monday 0 -> Sunday 0


def month_starts():
    out = []
    # 1900 base: serial 60 is the 29th of a February with 29 days.
    for s in range(1, LAST + 1):
        if s == 60:
            continue
        d = date_1900(s)
        if d.day == 1:
            out.append(("month", 1900, s, d.year, d.month, weekday(d)))
    for s in range(0, LAST - 1462 + 1):
        d = D1904 + datetime.timedelta(s)
        if d.day == 1:
            out.append(("month", 1904, s, d.year, d.month, weekday(d)))
    return out


def split(serial):
    f = Fraction(serial)
    day = math.floor(f)
    secs = math.floor((f - day) * 86400 + Fraction(1, 2))
    if secs >= 86400:
        day, secs = day + 1, secs - 86400
    d = date_1900(day)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (d.year, d.month, d.day, secs // 3600, secs // 60 % 60, secs % 60)


def times():
    serials = [m / 1440.0 for m in range(1440)]  # every minute of a day
    serials += [35000 + s / 86400.0 for s in range(0, 86400, 997)]
    serials += [61 + 86399.6 / 86400.0, 35000.999995, 65534.9999]  # carries into the next day
    rng = random.Random(25)
    serials += [rng.uniform(61, LAST) for _ in range(300)]
    return [("time", s.hex(), split(s)) for s in serials]


def lines():
    return ["\t".join(map(str, row)) for row in month_starts() + times()]


def main():
    text = "\n".join(lines()) + "\n"
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                sys.exit("%s is not what make_date_cases.py makes" % sys.argv[2])
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
