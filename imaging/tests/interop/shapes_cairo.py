#!/usr/bin/python3
"""Rasterises the imaging system's Bezier constructions and cairo's analytic
shapes into A8 surfaces without antialiasing and checks that they differ
only along the edge: every pixel that differs lies within BOUND pixels of
the analytic outline.

Input (argv[1]), one shape a line, in logical pixels:
  ellipse cx cy rx ry | x y x y ...
  roundrect x0 y0 x1 y1 rx ry | x y ...
  pie cx cy rx ry a1 a2 | x y ...     the arc from a1 to a2 with decreasing angle
argv[2] is BOUND. Prints each shape's differing pixels and the farthest."""
import math
import sys

import cairo

SIZE = 320


def analytic(ctx, kind, v):
    if kind == 'ellipse':
        cx, cy, rx, ry = v
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
    elif kind == 'roundrect':
        x0, y0, x1, y1, rx, ry = v
        for (cx, cy, a) in ((x1 - rx, y0 + ry, -math.pi / 2), (x1 - rx, y1 - ry, 0),
                            (x0 + rx, y1 - ry, math.pi / 2), (x0 + rx, y0 + ry, math.pi)):
            ctx.save()
            ctx.translate(cx, cy)
            ctx.scale(rx, ry)
            ctx.arc(0, 0, 1, a, a + math.pi / 2)
            ctx.restore()
        ctx.close_path()
    else:
        cx, cy, rx, ry, a1, a2 = v
        ctx.move_to(cx, cy)
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(rx, ry)
        ctx.arc_negative(0, 0, 1, a1, a2)
        ctx.restore()
        ctx.close_path()


def outline(kind, v, steps=20000):
    """Points along the analytic outline, for distances."""
    pts = []
    if kind == 'ellipse':
        cx, cy, rx, ry = v
        pts = [(cx + rx * math.cos(2 * math.pi * k / steps), cy + ry * math.sin(2 * math.pi * k / steps))
               for k in range(steps)]
    elif kind == 'roundrect':
        x0, y0, x1, y1, rx, ry = v
        for (cx, cy, a) in ((x1 - rx, y0 + ry, -math.pi / 2), (x1 - rx, y1 - ry, 0),
                            (x0 + rx, y1 - ry, math.pi / 2), (x0 + rx, y0 + ry, math.pi)):
            pts += [(cx + rx * math.cos(a + math.pi / 2 * k / 2000), cy + ry * math.sin(a + math.pi / 2 * k / 2000))
                    for k in range(2001)]
        for (p, q) in (((x0 + rx, y0), (x1 - rx, y0)), ((x1, y0 + ry), (x1, y1 - ry)),
                       ((x1 - rx, y1), (x0 + rx, y1)), ((x0, y1 - ry), (x0, y0 + ry))):
            pts += [(p[0] + (q[0] - p[0]) * k / 2000, p[1] + (q[1] - p[1]) * k / 2000) for k in range(2001)]
    else:
        cx, cy, rx, ry, a1, a2 = v
        sweep = a1 - a2
        pts = [(cx + rx * math.cos(a1 - sweep * k / steps), cy + ry * math.sin(a1 - sweep * k / steps))
               for k in range(steps + 1)]
        for (x, y) in (pts[0], pts[-1]):
            pts += [(cx + (x - cx) * k / 2000, cy + (y - cy) * k / 2000) for k in range(2001)]
    return pts


def raster(draw):
    surface = cairo.ImageSurface(cairo.FORMAT_A8, SIZE, SIZE)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    draw(ctx)
    ctx.fill()
    surface.flush()
    return bytes(surface.get_data()), surface.get_stride()


bound = float(sys.argv[2])
worst = 0.0
for line in open(sys.argv[1]):
    head, body = line.split('|')
    kind, *rest = head.split()
    v = [float(x) for x in rest]
    ours = [float(x) for x in body.split()]

    def polygon(ctx):
        ctx.move_to(ours[0], ours[1])
        for i in range(2, len(ours), 2):
            ctx.line_to(ours[i], ours[i + 1])
        ctx.close_path()

    a, stride = raster(polygon)
    b, _ = raster(lambda ctx: analytic(ctx, kind, v))
    edge = outline(kind, v)
    # Grid buckets of the outline for nearest-point queries.
    cells = {}
    for (x, y) in edge:
        cells.setdefault((int(x) // 8, int(y) // 8), []).append((x, y))
    differ, far = 0, 0.0
    for y in range(SIZE):
        for x in range(SIZE):
            if a[y * stride + x] != b[y * stride + x]:
                differ += 1
                px, py = x + 0.5, y + 0.5
                near = [p for i in range(-2, 3) for j in range(-2, 3)
                        for p in cells.get((int(px) // 8 + i, int(py) // 8 + j), [])]
                d = min((math.hypot(px - qx, py - qy) for (qx, qy) in near), default=99.0)
                far = max(far, d)
    inside = sum(1 for i in range(len(b)) if b[i])
    print('%s: %d of %d pixels differ, the farthest %.2f from the outline' % (kind, differ, inside, far))
    worst = max(worst, far)
print('farthest %.2f, bound %.2f' % (worst, bound))
sys.exit(0 if worst <= bound else 1)
