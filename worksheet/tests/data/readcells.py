#!/usr/bin/python3
"""Prints the cells an independent reader made of a worksheet file, one a
line: row, column (both from 0), kind (n number, t text) and value, tab
separated, with backslash, tab, CR and LF in texts written as \\\\, \\t, \\r
and \\n.

  readcells.py gnumeric FILE   Gnumeric XML (ssconvert -T Gnumeric_XmlIO:sax)
  readcells.py csv FILE        a CSV file (LibreOffice's, or python's own
                               reading of our delimited ASCII)
"""
import csv
import gzip
import sys
import xml.etree.ElementTree as ET


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def number_or_none(text):
    try:
        return float(text)
    except ValueError:
        return None


def gnumeric(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    root = ET.fromstring(data)
    for cell in root.iter():
        if not cell.tag.endswith("}Cell"):
            continue
        kind = "n" if cell.get("ValueType") == "40" else "t"
        value = cell.text or ""
        if kind == "n":
            value = repr(float(value))
        yield int(cell.get("Row")), int(cell.get("Col")), kind, value


def csvcells(path):
    with open(path, newline="", encoding="latin-1") as f:
        for r, row in enumerate(csv.reader(f)):
            for c, value in enumerate(row):
                if value == "":
                    continue
                n = number_or_none(value)
                yield r, c, ("t" if n is None else "n"), (value if n is None else repr(n))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    cells = gnumeric(path) if mode == "gnumeric" else csvcells(path)
    for r, c, kind, value in cells:
        print(f"{r}\t{c}\t{kind}\t{escape(value)}")


main()
