#!/usr/bin/env bash
# Builds every fuzz target with clang (build-fuzz/) and runs each one for a
# while from its seed corpus (fuzz/corpus/<target>/, which every target has).
#   scripts/fuzz.sh [SECONDS]     default 10 seconds a target
# A crash leaves its input in build-fuzz/artifacts/ and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
dir="$root/build-fuzz"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DZR_FUZZ=ON >/dev/null
cmake --build "$dir" --target zr_fuzzers --parallel "${ZR_JOBS:-$(nproc)}"
mkdir -p "$dir/artifacts"
status=0
for target in $(find "$dir/fuzz" -maxdepth 1 -type f -executable | sort); do
  name=$(basename "$target")
  work="$dir/corpus/$name"
  mkdir -p "$work"
  seeds="$root/fuzz/corpus/$name"
  if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "fuzz: $name has no seeds in fuzz/corpus/$name/"
    status=1
    continue
  fi
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -artifact_prefix="$dir/artifacts/$name-" \
      "$work" "$seeds" >"$dir/$name.log" 2>&1; then
    echo "fuzz: $name failed; see $dir/$name.log"
    tail -30 "$dir/$name.log"
    status=1
  fi
done
exit $status
