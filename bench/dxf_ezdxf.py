"""Times ezdxf writing lines for the DXF benchmark.

usage: dxf_ezdxf.py text|binary COUNT FILE
Writes COUNT two-point lines as the DXF processor writes them: R12
POLYLINE entities of two VERTEX entities and a SEQEND each, on the layer
ZRLAYER, colour 0, flag 128, widths 0; then flushes the file to disk (os.fsync), as
the processor does when it closes its file. Prints the seconds it took
(without the interpreter's start-up and the import of ezdxf).
"""
import os
import sys
import time

import ezdxf

encoding, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
start = time.perf_counter()
doc = ezdxf.new("R12")
doc.layers.add("ZRLAYER")
msp = doc.modelspace()
attribs = {"layer": "ZRLAYER", "color": 0, "flags": 128, "default_start_width": 0.0, "default_end_width": 0.0}
for i in range(count):
    x = (i % 1000) * 0.01
    y = (i // 1000) * 0.01
    msp.add_polyline2d([(x, y), (x + 0.5, y + 0.25)], dxfattribs=attribs)
doc.saveas(path, fmt="bin" if encoding == "binary" else "asc")
fd = os.open(path, os.O_RDONLY)
os.fsync(fd)
os.close(fd)
print(time.perf_counter() - start)
