#!/usr/bin/env bash
# The setup's reader checks on slow readers: gm, nm, zcat and the other
# readers whose output a check reads are replaced on PATH by stand-ins that
# write their output in small pieces with pauses (slow_writer.py). A check that stops reading a reader's output at its
# first match would kill the writer with SIGPIPE, which pipefail turns into
# a failed check; every check must pass all the same. The checks that start
# LibreOffice are passed over (ZR_READERS_QUICK): they read no output of a
# reader, and take most of the time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zr-slowreaders.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
readers=(gm nm zcat gemtopnm ilbmtoppm wmf2svg)
for r in "${readers[@]}"; do ln -s "$here/slow_writer.py" "$work/bin/$r"; done
export ZR_SLOW_LOG="$work/calls"
if ! PATH="$work/bin:$PATH" ZR_READERS_QUICK=1 bash "$here/../readers.sh"; then
  echo "readers.sh failed with slow readers on PATH" >&2
  exit 1
fi
# Each stand-in was called, so the checks did read through them.
for r in "${readers[@]}"; do
  if ! grep -qx "$r" "$ZR_SLOW_LOG"; then
    echo "readers.sh never called the slow $r" >&2
    exit 1
  fi
done
echo "readers.sh passed with slow ${readers[*]}: $(wc -l <"$ZR_SLOW_LOG") calls"
