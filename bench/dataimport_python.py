"""Times Python's readers on a data file for the import benchmark.

usage: dataimport_python.py csv|pandas FILE
Prints the seconds the read took (without the interpreter's start-up) and
the number of fields read.
"""
import csv
import sys
import time

which, path = sys.argv[1], sys.argv[2]
if which == 'pandas':
    import pandas
    start = time.perf_counter()
    frame = pandas.read_csv(path, header=None)
    fields = frame.size
else:
    start = time.perf_counter()
    fields = 0
    with open(path, newline='') as f:
        for row in csv.reader(f):
            fields += len(row)
print(time.perf_counter() - start, fields)
