#!/usr/bin/python3
"""Makes stat_cases.tsv: the statistics of marked cells, worked out with
numpy and scipy over the number cells that the union of the marks covers
within the document's used extents.

    /usr/bin/python3 make_stat_cases.py > stat_cases.tsv
    /usr/bin/python3 make_stat_cases.py --check stat_cases.tsv

Each line: the sheet ("grid" or "tall", made the same way by the test),
the marks (first column, first row, last column, last row; ';' between
marks), then count, sum, mean, standard deviation (n - 1), minimum and
maximum as Python writes doubles.

The grid: rows 0 to 49 of columns 0 to 5; the cell (r, c) is empty when
(r + 2c) % 5 == 0, else a text when (3r + c) % 7 == 0, else the float
((37r + 11c) % 101) / 4 - 10. The tall sheet: column 0, rows 0 to 99,999,
the float 10,000,000 + r % 2 (a large mean, a spread of 0.5).
"""
import sys

import numpy as np
from scipy import stats

LAST_ROW = 0x3FFFFFFF


def grid():
    cells = {}
    for r in range(50):
        for c in range(6):
            if (r + 2 * c) % 5 == 0:
                continue
            if (3 * r + c) % 7 == 0:
                cells[(r, c)] = "t"
            else:
                cells[(r, c)] = np.float32(((37 * r + 11 * c) % 101) / 4 - 10)
    return cells


def tall():
    return {(r, 0): np.float32(10000000 + r % 2) for r in range(100000)}


SHEETS = {"grid": grid, "tall": tall}

CASES = [
    ("grid", [(0, 0, 2, 2)]),
    ("grid", [(0, 0, 2, 2), (1, 1, 3, 3)]),  # overlapping: shared cells once
    ("grid", [(0, 0, 1, 4), (2, 0, 3, 4)]),  # touching
    ("grid", [(0, 10, 5, 12), (0, 11, 5, 11), (2, 5, 2, 30)]),
    ("grid", [(3, 40, 10, 100)]),  # beyond the used extents
    ("grid", [(1, 0, 1, LAST_ROW)]),  # a whole column
    ("grid", [(0, 0, 255, LAST_ROW)]),  # the whole sheet
    ("grid", [(4, 45, 4, 45)]),  # one cell
    ("tall", [(0, 0, 0, LAST_ROW)]),
]


def compute(cells, marks):
    rows = [r for r, _ in cells]
    cols = [c for _, c in cells]
    r1, r2, c1, c2 = min(rows), max(rows), min(cols), max(cols)
    covered = set()
    for a, b, c, d in marks:
        for col in range(max(a, c1), min(c, c2) + 1):
            for row in range(max(b, r1), min(d, r2) + 1):
                covered.add((row, col))
    xs = np.array([float(cells[k]) for k in sorted(covered) if k in cells and not isinstance(cells[k], str)])
    n = len(xs)
    if n == 0:
        return [0, 0.0, 0.0, 0.0, 0.0, 0.0]
    d = stats.describe(xs, ddof=1) if n > 1 else None
    sd = float(np.std(xs, ddof=1)) if n > 1 else 0.0
    if d is not None:
        assert abs(float(np.sqrt(d.variance)) - sd) <= 1e-12 * max(1.0, sd)
    return [n, float(np.sum(xs)), float(np.mean(xs)), sd, float(np.min(xs)), float(np.max(xs))]


def lines():
    out = []
    for sheet, marks in CASES:
        cells = SHEETS[sheet]()
        values = compute(cells, marks)
        mark_text = ";".join(",".join(str(v) for v in m) for m in marks)
        out.append("\t".join([sheet, mark_text] + [repr(v) for v in values]))
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                sys.exit("%s is not what make_stat_cases.py makes" % sys.argv[2])
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
