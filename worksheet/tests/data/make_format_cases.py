#!/usr/bin/python3
"""Makes format_cases.tsv: number texts under format words, worked out with
Python's decimal module on each value's exact binary value, rounding half
to even.

    /usr/bin/python3 make_format_cases.py > format_cases.tsv
    /usr/bin/python3 make_format_cases.py --check format_cases.tsv

Each line: the format word (hex), the value (a hexadecimal float) and the
expected text, separated by tabs.
"""
import random
import struct
import sys
from decimal import ROUND_HALF_EVEN, Decimal, getcontext

getcontext().prec = 1200

GENERAL, EXPONENTIAL, FIXED = 0x2000, 0x4000, 0x8000
CURRENCY, THOUSANDS, PERCENT = 0x0800, 0x0400, 0x1000


def significant(x, n):
    """n digits of |x| rounded, and e with |x| ~ 0.D x 10^e."""
    d = abs(Decimal(x))
    if d == 0:
        return "0" * n, 0
    q = d.quantize(Decimal(1).scaleb(d.adjusted() - n + 1), rounding=ROUND_HALF_EVEN)
    t = q.as_tuple()
    digits = "".join(map(str, t.digits))
    e = len(digits) + t.exponent
    return digits[:n], e


def fixed_digits(x, places):
    """The integer |x| x 10^places rounded, as text."""
    q = abs(Decimal(x)).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_EVEN)
    return str(int(q.scaleb(places)))


def exponential(neg, digits, e):
    s = "-" if neg else ""
    s += digits[0]
    if len(digits) > 1:
        s += "." + digits[1:]
    ex = e if digits[0] == "0" else e - 1
    return s + ("E-" if ex < 0 else "E+") + str(abs(ex))


def general_fixed(digits, e, d):
    if e > 0:
        s = digits[:e]
        if len(digits) > e:
            s += "." + digits[e:]
        else:
            return s
    else:
        s = "0." + "0" * min(-e, d) + digits
    s = s.rstrip("0")
    return s[:-1] if s.endswith(".") else s


def group(s):
    end = s.find(".")
    if end < 0:
        end = len(s)
    start = end
    while start > 0 and s[start - 1].isdigit():
        start -= 1
    head, run, tail = s[:start], s[start:end], s[end:]
    parts = []
    while len(run) > 3:
        parts.insert(0, run[-3:])
        run = run[:-3]
    parts.insert(0, run)
    return head + ",".join(parts) + tail


def format_number(word, x):
    if x != x:
        return "ERROR"
    if x in (float("inf"), float("-inf")):
        return "OVERFLOW"
    d = min(word & 0xF, 9)
    neg = struct.unpack("<q", struct.pack("<d", x))[0] < 0
    fixed_layout = True
    if word & (GENERAL | EXPONENTIAL):
        if word & GENERAL and d == 0:
            d = 1
        digits, e = significant(x, d + 1 if word & EXPONENTIAL else d)
        if not word & GENERAL:
            body, fixed_layout = exponential(neg, digits, e), False
        elif e >= 0 and d >= e:
            body = general_fixed(digits, e, d)
        else:
            digits = digits.rstrip("0") or digits[0]
            if e < 0 and len(digits) - e <= d:
                body = general_fixed(digits, e, d)
            else:
                body, fixed_layout = exponential(neg, digits, e), False
    else:
        n = fixed_digits(x, d).rjust(d + 1, "0")
        body = n[: len(n) - d] + ("." + n[len(n) - d:] if d else "")
    s = ""
    if fixed_layout:
        if word & CURRENCY:
            s += "$"
        if neg:
            s += "-"
    s += body
    if word & THOUSANDS:
        s = group(s)
    if word & PERCENT:
        s += "%"
    return s


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


WORDS = [0x2007, 0x2001, 0x200F, 0x2000, 0x2C02, 0x8000, 0x8002, 0x8009, 0x8C02, 0x9001, 0x0802,
         0x4002, 0x4402, 0x5001]

TIES = [0.5, 1.5, 2.5, 3.5, -2.5, 0.125, 0.375, -0.625, 1234.5, 25.0, 0.25, 2.675, 1e6 + 0.5, 99999995.0]
SPECIAL = [0.0, -0.0, -0.001, 1.0, 100.0, 0.05, -0.05, 1234567.8, 1234567890.0, 1e6, 12345678.0,
           1e-6, 1e-7, 1e-8, 0.1, 2.6, 12.5, 999.9995, 9.9999995, 3.4028234663852886e38, 1.401298464324817e-45,
           5e-324, 1.7976931348623157e308, float("inf"), float("nan")]


def values():
    rng = random.Random(20240611)
    out = list(TIES) + list(SPECIAL)
    for _ in range(6):  # floats, as cells hold them
        out.append(f32(rng.choice([-1, 1]) * rng.uniform(0, 1) * 10 ** rng.randint(-12, 12)))
    for _ in range(3):  # doubles, as computed results are
        out.append(rng.choice([-1, 1]) * rng.uniform(0, 1) * 10 ** rng.randint(-20, 20))
    return out


def lines():
    for word in WORDS:
        for x in values():
            # Huge values in the fixed layouts are kept to a few words: one
            # text of each length is enough.
            if abs(x) > 1e40 and x != float("inf") and not (word & (GENERAL | EXPONENTIAL)) and word not in (0x8002, 0x8C02):
                continue
            yield "%04X\t%s\t%s" % (word, x.hex(), format_number(word, x))


def main():
    text = "\n".join(lines()) + "\n"
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                sys.exit("%s is not what %s makes" % (sys.argv[2], sys.argv[0]))
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
