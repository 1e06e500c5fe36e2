#!/usr/bin/python3
"""Checks the imaging system's clipped polygons and polylines against
shapely's intersections with the clip rectangle.

Input (argv[1]), one case a line:
  polygon L B R T | x y x y ... | x y x y ...   the polygon, then our clipped ring
  polyline L B R T | x y ... | length runs       the polyline, our visible length and runs
Prints one line per disagreement and exits 1 when there is any."""
import sys

from shapely.geometry import LineString, Polygon, box
from shapely.ops import linemerge


def numbers(text):
    return [float(v) for v in text.split()]


def pairs(values):
    return list(zip(values[0::2], values[1::2]))


def shoelace(ring):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:]))) / 2


bad = 0
cases = 0
for number, line in enumerate(open(sys.argv[1]), 1):
    kind, rest = line.split(' ', 1)
    fields = rest.split('|')
    l, b, r, t = numbers(fields[0])
    clip = box(l, b, r, t)
    given = pairs(numbers(fields[1]))
    cases += 1
    if kind == 'polygon':
        ours = pairs(numbers(fields[2]))
        theirs = Polygon(given).intersection(clip).area
        area = shoelace(ours) if ours else 0.0
        if abs(area - theirs) > 1e-3 * max(1.0, theirs):
            print('line %d: clipped area %.6f, shapely %.6f' % (number, area, theirs))
            bad += 1
    else:
        length, runs = numbers(fields[2])
        visible = LineString(given).intersection(clip)
        merged = linemerge(visible) if visible.geom_type == 'MultiLineString' else visible
        parts = [g for g in getattr(merged, 'geoms', [merged]) if g.length > 0]
        if abs(length - visible.length) > 1e-3 * max(1.0, visible.length) or runs != len(parts):
            print('line %d: visible length %.6f in %d runs, shapely %.6f in %d' %
                  (number, length, runs, visible.length, len(parts)))
            bad += 1
print('%d cases, %d disagree' % (cases, bad))
sys.exit(1 if bad else 0)
