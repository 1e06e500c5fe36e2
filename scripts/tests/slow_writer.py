#!/usr/bin/python3
"""A slow stand-in for the program it is named as (a link to this file named
gm, nm, zcat, ... in a folder put first on PATH): it runs the real program of
that name (the next one on PATH), keeps its standard output, and then writes
it in small pieces with a pause between them, as a loaded machine or a
program that writes as it goes may. A reader that stops reading before the
end makes the stand-in die of SIGPIPE at its next piece, as the real program
would. Each call is noted in the file $ZR_SLOW_LOG, when set."""

import os
import signal
import subprocess
import sys
import time

PIECE = 16  # bytes a write
PAUSE = 0.002  # seconds between writes


def real_program(name):
    here = os.path.dirname(os.path.realpath(sys.argv[0]))
    own = os.path.dirname(os.path.abspath(sys.argv[0]))
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        if not folder or os.path.abspath(folder) in (own, here):
            continue
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    sys.exit(f"{name}: no real program of that name on PATH")


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # die of a closed pipe
    name = os.path.basename(sys.argv[0])
    log = os.environ.get("ZR_SLOW_LOG")
    if log:
        with open(log, "a") as f:
            f.write(name + "\n")
    done = subprocess.run([real_program(name)] + sys.argv[1:], stdout=subprocess.PIPE)
    out = sys.stdout.buffer
    for at in range(0, len(done.stdout), PIECE):
        if at:
            time.sleep(PAUSE)
        out.write(done.stdout[at:at + PIECE])
        out.flush()
    if done.returncode < 0:
        signal.signal(-done.returncode, signal.SIG_DFL)
        os.kill(os.getpid(), -done.returncode)
    sys.exit(done.returncode)


if __name__ == "__main__":
    main()
