"""Reads a DXF file with ezdxf and prints what it found, one item a line:

  audit ERRORS
  recover FIXES ERRORS        (ASCII files only: the recover loader takes no binary files)
  ltype NAME TOTAL E1 E2 ...
  polyline CLOSED LINETYPE COLOR WIDTH N X1 Y1 X2 Y2 ...
  text COLOR HEIGHT WIDTHFACTOR HALIGN X Y X2 Y2 ROTATION TEXT

usage: ezdxf_read.py FILE ascii|binary
"""
import sys

import ezdxf
from ezdxf import recover


def g(v):
    return "%.9g" % v


def main():
    path, encoding = sys.argv[1], sys.argv[2]
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit", len(auditor.errors))
    if encoding == "ascii":
        rdoc, rauditor = recover.readfile(path)
        print("recover", len(rauditor.fixes), len(rauditor.errors))
    for lt in doc.linetypes:
        pattern = lt.pattern_tags.tags if hasattr(lt, "pattern_tags") else []
        values = [t.value for t in pattern if t.code in (40, 49)]
        print("ltype", lt.dxf.name, " ".join("%.6g" % v for v in values))
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "POLYLINE":
            points = [v.dxf.location for v in e.vertices]
            coords = " ".join(g(p[0]) + " " + g(p[1]) for p in points)
            print("polyline", int(e.is_closed), e.dxf.linetype, e.dxf.color, g(e.dxf.default_start_width),
                  len(points), coords)
        elif kind == "TEXT":
            print("text", e.dxf.color, g(e.dxf.height), g(e.dxf.width), e.dxf.halign,
                  g(e.dxf.insert[0]), g(e.dxf.insert[1]), g(e.dxf.align_point[0]), g(e.dxf.align_point[1]),
                  g(e.dxf.rotation), e.dxf.text)
        else:
            print("other", kind)


main()
