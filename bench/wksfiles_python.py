"""Times pandas' read_csv on a data file for the worksheet load benchmark.

usage: wksfiles_python.py FILE
Prints the seconds the read took (without the interpreter's start-up), the
number of fields read, the frame's bytes and the peak resident memory of
the process in kilobytes.
"""
import resource
import sys
import time

import pandas

path = sys.argv[1]
start = time.perf_counter()
frame = pandas.read_csv(path, header=None)
seconds = time.perf_counter() - start
print(seconds, frame.size, int(frame.memory_usage(index=True, deep=True).sum()),
      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
