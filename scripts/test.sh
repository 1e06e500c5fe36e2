#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. With --sanitize the
# tree is build-asan/, built with AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=build
opts=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  opts=(-DZR_SANITIZE=ON)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
"$root/scripts/build.sh" "$dir" "${opts[@]}"
cd "$root/$dir"
ctest --output-on-failure --parallel "${ZR_JOBS:-$(nproc)}" --timeout 600
