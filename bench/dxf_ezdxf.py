"""Times ezdxf writing lines for the DXF benchmark.

usage: dxf_ezdxf.py text|binary COUNT FILE
Writes COUNT two-point lines as R12 LINE entities and prints the seconds
it took (without the interpreter's start-up).
"""
import sys
import time

import ezdxf

encoding, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
start = time.perf_counter()
doc = ezdxf.new("R12")
msp = doc.modelspace()
for i in range(count):
    x = (i % 1000) * 0.01
    y = (i // 1000) * 0.01
    msp.add_line((x, y), (x + 0.5, y + 0.25))
doc.saveas(path, fmt="bin" if encoding == "binary" else "asc")
print(time.perf_counter() - start)
