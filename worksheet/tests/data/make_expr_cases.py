#!/usr/bin/python3
"""Makes expr_cases.tsv: the expression language's functions on a table of
arguments, worked out with mpmath at 50 digits and rounded to double, with
the error each call must report.

    /usr/bin/python3 make_expr_cases.py > expr_cases.tsv
    /usr/bin/python3 make_expr_cases.py --check expr_cases.tsv

Each line: the function, its first and second argument (hexadecimal
floats; the second is 0 for one argument), the expected value (hexadecimal
float, or "-" for an error), the error type (0 none, 1 domain, 2
singularity, 3 overflow, 4 underflow) and the tolerance: "u0" exact, "u2"
within 2 units in the last place, "b" for Bessel functions within
2e-15 absolute or 1e-13 relative (whichever is larger).
"""
import math
import sys

import mpmath
from mpmath import mp, mpf

mp.dps = 50
DBL_MAX = mpf(sys.float_info.max)
TINY = mpf(2) ** -1075  # below half the smallest subnormal: rounds to zero

ONE = {
    "acos": mp.acos, "asin": mp.asin, "atan": mp.atan, "cos": mp.cos, "cosh": mp.cosh,
    "exp": mp.exp, "log": mp.log, "log10": mp.log10, "sin": mp.sin, "sinh": mp.sinh,
    "sqrt": mp.sqrt, "tan": mp.tan, "tanh": mp.tanh,
    "j0": lambda x: mp.besselj(0, x), "j1": lambda x: mp.besselj(1, x),
    "y0": lambda x: mp.bessely(0, x), "y1": lambda x: mp.bessely(1, x),
}
def signed(value, x):
    """A whole number as a double; zero takes the sign of x (ceil(-0.5) is -0.0)."""
    return math.copysign(0.0, x) if value == 0 else float(value)


EXACT_ONE = {
    "ceil": lambda x: signed(math.ceil(x), x), "floor": lambda x: signed(math.floor(x), x),
    "fabs": lambda x: -x if x < 0 else x,
}
TWO = {
    "atan2": mp.atan2, "pow": mp.power,
    "jn": lambda a, b: mp.besselj(int(a), b), "yn": lambda a, b: mp.bessely(int(a), b),
}

ARGS_ONE = {
    "acos": [0.5, -0.5, 1, -1, 0.999, 1.5, -2],
    "asin": [0.5, -0.25, 1, 1e-10, 1.0000001],
    "atan": [0.5, -3, 1e10, 1e-300],
    "ceil": [-0.5, 2.1, -2.1, 7, 1e300],
    "cos": [0, 1, -2.5, 100, 1e6],
    "cosh": [0, 1, -3, 700, 710, 1000],
    "exp": [0, 1, -1, 10.5, 709, 710, -745.5, -1000, 1000],
    "fabs": [-3.5, 2, 0],
    "floor": [-0.5, 2.9, -2.1, 7],
    "log": [1, 2.5, 1e-300, 1e300, 0, -1],
    "log10": [1000, 2, 1e-5, 0, -10],
    "sin": [0, 0.5, -2, 100, 3.141592653589793],
    "sinh": [0, 1, -2.5, 710, -711],
    "sqrt": [0, 2, 1e-300, 1e300, -1],
    "tan": [0, 1, -1.5, 1.5707963267948966],
    "tanh": [0, 0.5, -20, 1e-8],
    "j0": [0, 0.5, 1, 2.404825557695773, 5, -7.5, 30, 100],
    "j1": [0, 0.5, -1, 3.8317059702075125, 10, 55.5],
    "y0": [0.5, 1, 0.8935769662791675, 5, 30, 100, 0, -1],
    "y1": [0.5, 1, 2.197141326031017, 10, 0, -2],
}
ARGS_TWO = {
    "atan2": [(1, 1), (1, -1), (-1, -1), (0, -1), (2, 0), (-0.5, 3)],
    "fmod": [(7, 3), (-7, 3), (7.5, -2), (1e300, 3), (1, 0), (0, 5)],
    "pow": [(2, 10), (2, 0.5), (10, -3), (-2, 3), (1.5, 2.5), (10, 400), (10, -400), (-2, 0.5), (0, -1), (0, 0)],
    "max": [(1, 2), (2, 1), (-1, -1)],
    "min": [(1, 2), (2, 1), (-3, -1)],
    "jn": [(0, 1), (2, 1.5), (-2, 1.5), (3, -4), (5, 10), (-7, 20), (10, 1), (40, 30), (2.9, 3), (-2.9, 3),
           # At 0 every order is exact, and large orders are no underflow there.
           (0, 0), (0, -0.0), (1, 0), (1, -0.0), (-1, 0), (-1, -0.0), (2, -0.0), (-3, 0), (2000, 0), (2001, 0),
           (2001, -0.0), (-2001, 0), (-2001, -0.0), (2002, 0), (3000, 0), (1000001, 0), (2147483647, 0),
           (-2147483647, 0),
           # Beside 0, and at and past half a large order, the value underflows.
           (2, 5e-324), (3, -5e-324), (2001, 1e-300), (2000, 1000), (2001, 1000.5), (2001, -1000.5),
           (-2001, 1000.5), (3000, 1000), (2001, 1500)],
    "yn": [(0, 1), (2, 1.5), (-3, 2), (5, 10), (10, 30), (2, 0), (2, -1), (300, 1),
           (2, -0.0), (0, 0), (2001, 0), (2001, -0.0), (-2001, 0), (2147483647, 0), (2001, 1e-300),
           (2001, 1000.5), (-2001, 1000.5), (2001, 2000)],
}


def classify(value):
    """The expected value and error type of an exact result."""
    if isinstance(value, mpmath.mpc):
        if value.imag != 0:
            return None, 1
        value = value.real
    if mp.isinf(value):
        return None, 2
    if abs(value) > DBL_MAX:
        return None, 3
    if value != 0 and abs(value) < TINY:
        return None, 4
    return float(value), 0


def evaluate(name, a, b):
    if name in EXACT_ONE:
        return float(EXACT_ONE[name](a)), 0
    if name == "fmod":
        if b == 0:
            return None, 1
        return math.fmod(a, b), 0
    if name == "jn" and b == 0:
        # J(n, 0) is exact: 1 for order 0, else a zero whose sign follows
        # J(-n, x) = (-1)^n J(n, x) and J(n, -x) = (-1)^n J(n, x), as the C
        # library's.
        n = int(a)
        if n == 0:
            return 1.0, 0
        negative = n % 2 == 1 and ((math.copysign(1.0, b) < 0) != (n < 0))
        return (-0.0 if negative else 0.0), 0
    if name == "max":
        return (a if b < a else b), 0
    if name == "min":
        return (b if b <= a else a), 0
    try:
        if name in ONE:
            if name in ("log", "log10") and a == 0:
                return None, 2
            if name in ("y0", "y1") and a == 0:
                return None, 2
            if name in ("acos", "asin") and abs(a) > 1:
                return None, 1
            return classify(ONE[name](mpf(a)))
        if name == "pow" and a == 0 and b < 0:
            return None, 2
        if name == "yn" and b == 0:
            return None, 2
        if name in ("y0", "y1", "yn") and b < 0:
            return None, 1
        return classify(TWO[name](mpf(a), mpf(b)))
    except ZeroDivisionError:
        return None, 2


def tolerance(name, b):
    if name == "jn" and b == 0:
        return "u0"  # with its sign
    if name in ("j0", "j1", "y0", "y1", "jn", "yn"):
        return "b"
    if name in EXACT_ONE or name in ("fmod", "max", "min"):
        return "u0"
    return "u2"


def rows():
    for name, args in ARGS_ONE.items():
        for a in args:
            yield name, float(a), 0.0
    for name, args in ARGS_TWO.items():
        for a, b in args:
            yield name, float(a), float(b)


def table():
    lines = []
    for name, a, b in rows():
        value, error = evaluate(name, a, b)
        expected = "-" if value is None else float(value).hex()
        lines.append("\t".join([name, a.hex(), b.hex(), expected, str(error), tolerance(name, b)]))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != table():
                sys.exit("expr_cases.tsv is not what make_expr_cases.py makes")
    else:
        sys.stdout.write(table())
