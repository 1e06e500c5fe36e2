#!/usr/bin/python3
"""Reads a picture of math texts drawn by zrhost math, with Pillow.

usage: ink_check.py PICTURE.png LISTING [OTHER.png]

LISTING is zrhost math's standard output: a line a text ending in
"pixels LEFT TOP RIGHT BOTTOM", the text's frame on the picture. Ink is
every pixel that is neither the white ground nor the colour of the frames
(160, 200, 255) or of the point marks (255, 170, 0). Prints, for each
text, "text N ink COUNT" (its ink inside its frame, one pixel of
tolerance), then "outside N", the ink pixels outside every frame, and
"overlaps N", the pairs of frames that overlap. With OTHER, a picture of
the same size, prints "unmatched N": the ink pixels of either picture with
no ink of the other within one pixel.
"""
import sys

from PIL import Image

GROUND = (255, 255, 255)
FRAME = (160, 200, 255)
POINT = (255, 170, 0)


def ink(path):
    image = Image.open(path).convert("RGB")
    w, h = image.size
    pixels = image.load()
    marks = (GROUND, FRAME, POINT)
    return w, h, [[pixels[x, y] not in marks for x in range(w)] for y in range(h)]


def frames(listing):
    boxes = []
    with open(listing) as f:
        for line in f:
            words = line.split()
            if "pixels" in words:
                at = words.index("pixels")
                boxes.append([int(v) for v in words[at + 1:at + 5]])
    return boxes


def main():
    picture, listing = sys.argv[1:3]
    w, h, mine = ink(picture)
    boxes = frames(listing)
    inside = [0] * len(boxes)
    outside = 0
    for y in range(h):
        for x in range(w):
            if not mine[y][x]:
                continue
            hit = False
            for k, (l, t, r, b) in enumerate(boxes):
                if l - 1 <= x <= r + 1 and t - 1 <= y <= b + 1:
                    inside[k] += 1
                    hit = True
            if not hit:
                outside += 1
    for k, count in enumerate(inside):
        print("text %d ink %d" % (k + 1, count))
    print("outside %d" % outside)
    overlaps = 0
    for i in range(len(boxes)):
        for j in range(i + 1, len(boxes)):
            a, b = boxes[i], boxes[j]
            if a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]:
                overlaps += 1
    print("overlaps %d" % overlaps)
    if len(sys.argv) > 3:
        w2, h2, theirs = ink(sys.argv[3])
        if (w2, h2) != (w, h):
            print("unmatched %d" % (w * h))
            return

        def near(picture, x, y):
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    u, v = x + dx, y + dy
                    if 0 <= u < w and 0 <= v < h and picture[v][u]:
                        return True
            return False

        unmatched = 0
        for y in range(h):
            for x in range(w):
                if mine[y][x] and not near(theirs, x, y):
                    unmatched += 1
                if theirs[y][x] and not near(mine, x, y):
                    unmatched += 1
        print("unmatched %d" % unmatched)


if __name__ == "__main__":
    main()
