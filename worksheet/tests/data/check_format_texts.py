#!/usr/bin/python3
"""Checks number texts the worksheet made against Python's decimal module.

    /usr/bin/python3 check_format_texts.py FILE

Each line of FILE: a format word (hex) or S for a float's saved text, the
value (a hexadecimal float) and the text, separated by tabs. A format
word's text must be what make_format_cases.py works out from the value's
exact binary value. A saved text must be the General text of 7 digits when
that reads back as the same 32-bit float, else of 8, else of 9, where
"reads back" is decided exactly: the text's decimal value lies within the
float's rounding interval (its ends included when the float's last bit is
even, as round half to even reads them). Prints each line that fails and
exits 1 when any did.
"""
import os
import struct
import sys
from decimal import Decimal
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_format_cases import GENERAL, format_number  # noqa: E402


def float_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def float_of_bits(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def reads_back(text, x):
    """Whether the decimal `text` rounds to the 32-bit float x, exactly."""
    d = Fraction(Decimal(text))
    if x == 0:
        # The smallest subnormal's half, with 0 even: the interval is
        # [-half, half] around either zero.
        return abs(d) <= Fraction(float_of_bits(1)) / 2
    bits = float_bits(abs(x))
    v = Fraction(abs(x))
    below = Fraction(float_of_bits(bits - 1)) if bits > 1 else Fraction(0)
    # Past the largest float the next step is to 2^128.
    above = Fraction(float_of_bits(bits + 1)) if bits + 1 < 0x7F800000 else Fraction(2) ** 128
    low, high = (below + v) / 2, (v + above) / 2
    if (d < 0) != (x < 0):
        return False
    m = abs(d)
    even = bits % 2 == 0
    return (low <= m <= high) if even else (low < m < high)


def saved_text(x):
    if x != x or x in (float("inf"), float("-inf")):
        return format_number(GENERAL | 7, x)
    for digits in (7, 8):
        text = format_number(GENERAL | digits, x)
        if reads_back(text, x):
            return text
    return format_number(GENERAL | 9, x)


def main():
    failed = 0
    checked = 0
    with open(sys.argv[1]) as f:
        for line in f:
            word, value, text = line.rstrip("\n").split("\t")
            x = float.fromhex(value)
            try:
                want = saved_text(x) if word == "S" else format_number(int(word, 16), x)
            except ArithmeticError as e:
                want = "(%s)" % type(e).__name__
            checked += 1
            if text != want:
                failed += 1
                if failed <= 20:
                    print("%s %s: %s where Python's decimal gives %s" % (word, value, text, want))
    print("%d checked, %d failed" % (checked, failed))
    sys.exit(1 if failed or not checked else 0)


if __name__ == "__main__":
    main()
