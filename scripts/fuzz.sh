#!/usr/bin/env bash
# Builds every fuzz target with clang (build-fuzz/) and runs each one for a
# while from its seed corpus (fuzz/corpus/<target>/, which every target has).
#   scripts/fuzz.sh [SECONDS]     default 10 seconds a target
# A crash leaves its input in build-fuzz/artifacts/ and fails the run, and
# so do a target without seeds and seeds without their target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
dir="$root/build-fuzz"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DZR_FUZZ=ON >/dev/null
cmake --build "$dir" --target zr_fuzzers --parallel "${ZR_JOBS:-$(nproc)}"
mkdir -p "$dir/artifacts"

# Targets whose formats hold their structures past the first kilobyte (a
# metafile's later records, a TIFF's later strips and pages, a long
# profile, a font's tables) try long inputs from the start: libFuzzer
# otherwise grows its inputs so slowly that in a short run they never
# leave the first few hundred bytes. Their large seeds come from
# fuzz/make_large_seeds.py.
options_of() {
  case "$1" in
    dib_fuzz|wmf_fuzz|zriwmf_fuzz|accu_tiff_fuzz|zrivct_fuzz) echo "-max_len=65536 -len_control=0" ;;
    profile_fuzz|facedecl_fuzz|settings_fuzz) echo "-max_len=65536 -len_control=0" ;;
    truetype_fuzz) echo "-max_len=262144 -len_control=0" ;;
    *) echo "" ;;
  esac
}

status=0
built=()
for target in $(find "$dir/fuzz" -maxdepth 1 -type f -executable | sort); do
  name=$(basename "$target")
  built+=("$name")
  work="$dir/corpus/$name"
  mkdir -p "$work"
  seeds="$root/fuzz/corpus/$name"
  if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "fuzz: $name has no seeds in fuzz/corpus/$name/"
    status=1
    continue
  fi
  echo "fuzz: $name for ${seconds}s"
  # shellcheck disable=SC2046
  if ! "$target" -max_total_time="$seconds" -artifact_prefix="$dir/artifacts/$name-" \
      $(options_of "$name") "$work" "$seeds" >"$dir/$name.log" 2>&1; then
    echo "fuzz: $name failed; see $dir/$name.log"
    tail -30 "$dir/$name.log"
    status=1
  fi
done
# Every seed folder belongs to a target that was built and run.
for seeds in "$root"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  if [[ " ${built[*]} " != *" $name "* ]]; then
    echo "fuzz: fuzz/corpus/$name/ has no target in build-fuzz/fuzz/"
    status=1
  fi
done
exit $status
