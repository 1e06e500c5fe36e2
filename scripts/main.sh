#!/usr/bin/env bash
# Sets up the machine, builds, and runs the system's main job: the demo
# scene drawn through the imaging system and written by every output
# processor of the host's profile, with each file's path and size
# (scripts/demo.sh; the files land in build/demo/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
exec "$root/scripts/demo.sh" "$root/build"
