"""Times pandas' read_csv on a data file for the worksheet load benchmark.

usage: wksfiles_python.py FILE
       wksfiles_python.py --serve
       wksfiles_python.py --convert IN OUT
The first prints the seconds the read took (without the interpreter's
start-up), the number of fields read, the frame's bytes and the peak
resident memory of the process in kilobytes. The second reads one file's
path a line from its input and answers each the same way, so that rounds
run in turn with the worksheet's load need no new interpreter each. The
third is the conversion a user runs, timed from outside as a whole
process: IN read with read_csv and written to OUT with to_csv, without a
header or an index, as the worksheet's ASCII save writes it.
"""
import resource
import sys
import time

import pandas


def read(path):
    start = time.perf_counter()
    frame = pandas.read_csv(path, header=None)
    seconds = time.perf_counter() - start
    print(seconds, frame.size, int(frame.memory_usage(index=True, deep=True).sum()),
          resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, flush=True)


if sys.argv[1] == "--convert":
    pandas.read_csv(sys.argv[2], header=None).to_csv(sys.argv[3], header=False, index=False)
elif sys.argv[1] == "--serve":
    for line in sys.stdin:
        read(line.rstrip("\n"))
else:
    read(sys.argv[1])
