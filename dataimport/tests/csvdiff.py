"""Writes a random delimited data file and the cells Python's csv module
reads from it, for the filters' differential tests.

usage: csvdiff.py SEED MODE ROWS DATA EXPECTED
MODE: csv (the comma-separated filter), text44 or text9 (the delimited-text
filter with a comma or a tab delimiter).

The file keeps to what the filters and the csv module read alike: LF or
CR LF line ends, fields of at most 79 characters, quotes only around whole
fields, texts that begin with a letter no number begins with, numbers in
plain decimal or exponent form, no empty field at the end of a line (and,
for the comma-separated filter, no empty line).

Each line of EXPECTED is "N row column hexvalue", "T row column text" or
"E row column"; a cell is a number when the field is one in plain form and,
for the comma-separated filter, was not quoted.
"""
import csv
import random
import re
import sys

PLAIN_NUMBER = re.compile(r'[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?')
FIRST_LETTERS = 'abcfghijklmnopqrstuvwxyzABCFGHIJKLMNOPQRSTUVWXYZ'
TEXT_CHARS = FIRST_LETTERS + 'dDeE0123456789 .-_/()#@!%&*;:\'$'


def number(rnd):
    k = rnd.randrange(8)
    if k == 0:
        s = str(rnd.randint(-10**9, 10**9))
    elif k == 1:
        s = '%.*f' % (rnd.randint(0, 8), rnd.uniform(-1e5, 1e5))
    elif k == 2:
        s = '%.*e' % (rnd.randint(0, 12), rnd.uniform(-1e6, 1e6) * 10.0 ** rnd.randint(-30, 30))
    elif k == 3:
        s = repr(rnd.uniform(-1, 1) * 10.0 ** rnd.randint(-300, 300))
    elif k == 4:
        s = rnd.choice(['', '-']) + '.' + str(rnd.randint(0, 99999))
    elif k == 5:
        s = str(rnd.randint(0, 99)) + '.'
    elif k == 6:
        s = '+' + str(rnd.randint(0, 10**6)) + rnd.choice(['', 'E3', 'e-2', 'E+07'])
    else:
        s = str(rnd.randint(0, 10**18)) + '.' + str(rnd.randint(0, 10**6))
    return s


def text(rnd):
    n = rnd.randint(0, 30)
    return rnd.choice(FIRST_LETTERS) + ''.join(rnd.choice(TEXT_CHARS + ',"') for _ in range(n))


def main():
    seed, mode, rows, data_path, expected_path = sys.argv[1:6]
    rnd = random.Random(int(seed))
    delimiter = '\t' if mode == 'text9' else ','
    lines, quoted = [], []
    for _ in range(int(rows)):
        if mode != 'csv' and rnd.random() < 0.02:
            lines.append([])
            quoted.append([])
            continue
        fields, flags = [], []
        count = rnd.randint(1, 12)
        for i in range(count):
            r = rnd.random()
            if r < 0.5:
                value = number(rnd)
            elif r < 0.9 or i == count - 1:
                value = text(rnd)
            else:
                value = ''
            quote = '"' in value or delimiter in value or (value != '' and rnd.random() < 0.1)
            fields.append('"' + value.replace('"', '""') + '"' if quote else value)
            flags.append(quote)
        lines.append(fields)
        quoted.append(flags)
    with open(data_path, 'w', newline='') as f:
        for i, fields in enumerate(lines):
            f.write(delimiter.join(fields))
            if i < len(lines) - 1 or rnd.random() < 0.5:
                f.write(rnd.choice(['\n', '\r\n']))
    with open(data_path, newline='') as f:
        rows_read = list(csv.reader(f, delimiter=delimiter))
    if len(rows_read) != len(lines):
        sys.exit('csv read %d rows of %d' % (len(rows_read), len(lines)))
    with open(expected_path, 'w') as out:
        for r, row in enumerate(rows_read):
            for c, value in enumerate(row):
                if value == '':
                    out.write('E %d %d\n' % (r, c))
                elif PLAIN_NUMBER.fullmatch(value) and not (mode == 'csv' and quoted[r][c]):
                    out.write('N %d %d %s\n' % (r, c, float(value).hex()))
                else:
                    out.write('T %d %d %s\n' % (r, c, value))


main()
