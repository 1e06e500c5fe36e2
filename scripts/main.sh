#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job of the trying host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
exec "$root/build/bin/zrhost" info
