#!/usr/bin/python3
"""Makes transform_cases.tsv: Transform formulas over float cells, each
row's result worked out with mpmath at 50 digits from the cells' float
values and narrowed to a 32-bit float with numpy, as the cell stores it.

    /usr/bin/python3 make_transform_cases.py > transform_cases.tsv
    /usr/bin/python3 make_transform_cases.py --check transform_cases.tsv

Each line: the formula (destination C, sources A and B), the cells A and
B (hexadecimal floats of 32-bit values) and the expected cell C: a
hexadecimal float (within one float unit in the last place), "ERROR" (the
evaluation fails, its value beyond the doubles or below their normal range
among them) or "OVERFLOW"
(a double beyond the floats).
"""
import sys

import mpmath
import numpy as np
from mpmath import mp, mpf

mp.dps = 50
FLT_MAX = mpf(float(np.finfo(np.float32).max))
DBL_MAX = mpf(sys.float_info.max)
DBL_MIN = mpf(sys.float_info.min)

FORMULAS = {
    "C = A + B": lambda a, b: a + b,
    "C = A * B - A / 3": lambda a, b: a * b - a / 3,
    "C = sqrt(A * A + B)": lambda a, b: mp.sqrt(a * a + b),
    "C = sin(A) * exp(-B / 10)": lambda a, b: mp.sin(a) * mp.exp(-b / 10),
    "C = pow(A, 2.5) - log(B)": lambda a, b: mp.power(a, mpf(2.5)) - mp.log(b),
    "C = atan2(A, B) + cosh(B)": lambda a, b: mp.atan2(a, b) + mp.cosh(b),
    "C = A / B": lambda a, b: a / b,
    "C = exp(A) * B": lambda a, b: mp.exp(a) * b,
}

CELLS = [
    (1.0, 10.0), (0.1, 0.2), (3.5, 2.25), (1e-3, 7.0), (123.456, 0.5), (2.0, 90.0),
    (88.0, 1.0), (1e20, 1e20), (-2.5, 4.0), (5.0, 1e-30),
]


def f32(x):
    return np.float32(x)


def hexfloat(x):
    return float(x).hex()


def cases():
    for formula, f in FORMULAS.items():
        for a, b in CELLS:
            a32, b32 = f32(a), f32(b)
            try:
                value = f(mpf(float(a32)), mpf(float(b32)))
            except (ZeroDivisionError, ValueError):
                yield formula, a32, b32, "ERROR"
                continue
            # Beyond the doubles, or below their normal range, the evaluation
            # itself fails (an overflow or underflow error); between the
            # floats and the doubles the cell cannot hold it.
            if (isinstance(value, mpmath.mpc) or not mp.isfinite(value) or abs(value) > DBL_MAX
                    or 0 < abs(value) < DBL_MIN):
                yield formula, a32, b32, "ERROR"
            elif abs(value) > FLT_MAX:
                yield formula, a32, b32, "OVERFLOW"
            else:
                yield formula, a32, b32, hexfloat(np.float32(float(value)))


def lines():
    return ["%s\t%s\t%s\t%s" % (f, hexfloat(a), hexfloat(b), r) for f, a, b, r in cases()]


def main():
    text = "\n".join(lines()) + "\n"
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                sys.exit("%s is not what make_transform_cases.py makes" % sys.argv[2])
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
