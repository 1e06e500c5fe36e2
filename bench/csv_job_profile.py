#!/usr/bin/python3
"""Where the time of the CSV conversion a user runs goes.

usage: csv_job_profile.py BUILD-BENCH-TREE [RUNS]

Runs `zrhost sheet --load wks_numeric100MB.csv --save OUT.csv --ascii`
(the 100 MB numeric file wksfiles_bench makes in the tree's bench-data/)
RUNS times (3 unless given) under `perf record` (Debian's linux-perf) and
prints, for each run, the load average at its start and the share of the
samples in each part of the job: the number texts (the worksheet's format
room), the load (the comma-separated filter, and the import bridge and cell
store of the worksheet), the writing loop (the ASCII writer and its walk
over the cells), the kernel's work, and the rest. The parts are told by the
object file that defines each sampled function.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile


def defined(tree, pattern):
    names = set()
    for obj in glob.glob(os.path.join(tree, "worksheet/CMakeFiles/zrwkscore.dir", pattern)):
        out = subprocess.run(["nm", "-C", "--defined-only", obj], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[1] in "tTwW":
                names.add(parts[2].split("(")[0])
    return names


def part_of(dso, symbol, rooms):
    if dso == "[kernel.kallsyms]":
        return "the kernel's work"
    if dso == "zrwcsv32.so":
        return "the load"
    if dso == "zrwks32.so":
        if "WriteAscii" in symbol:
            return "the writing loop"
        name = symbol.split("(")[0].split("<")[0]
        for part, names in rooms:
            if name in names:
                return part
    return "the rest"


def main():
    tree = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    data = os.path.join(tree, "bench-data")
    source = os.path.join(data, "wks_numeric100MB.csv")
    if not os.path.exists(source):
        sys.exit(f"{source} is missing: run {tree}/bin/wksfiles_bench once")
    rooms = [("the number texts", defined(tree, "format/*.o")),
             ("the writing loop", defined(tree, "documents/sheetwrite.cpp.o")),
             ("the load", defined(tree, "loading/*.o") | defined(tree, "cells/*.o"))]
    with tempfile.TemporaryDirectory(prefix="zr-csvprofile.") as work:
        with open(os.path.join(work, "zrhost.ini"), "w", newline="") as f:
            f.write("[ZR Worksheet Import Filters]\r\nComma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n")
        env = dict(os.environ, ZRWIN_WINDIR=work)
        env.pop("ZRWIN_PATH", None)
        for run in range(runs):
            load = open("/proc/loadavg").read().split()[0]
            samples = os.path.join(work, "perf.data")
            subprocess.run(["perf", "record", "-q", "-F", "2000", "-o", samples, "--",
                            os.path.join(tree, "bin/zrhost"), "sheet", "--load", source,
                            "--save", os.path.join(work, "out.csv"), "--ascii"],
                           env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            report = subprocess.run(["perf", "report", "-i", samples, "--no-children", "--sort", "dso,sym",
                                     "--stdio"], capture_output=True, text=True, check=True).stdout
            shares = {}
            for line in report.splitlines():
                m = re.match(r"\s*([\d.]+)%\s+(\S+)\s+\[.\]\s+(.*)$", line)
                if m:
                    part = part_of(m.group(2), m.group(3).strip(), rooms)
                    shares[part] = shares.get(part, 0.0) + float(m.group(1))
            text = ", ".join(f"{name} {share:.0f} %" for name, share in sorted(shares.items(), key=lambda s: -s[1]))
            print(f"run {run + 1} at load {load}: {text}")


if __name__ == "__main__":
    main()
