#!/usr/bin/env bash
# Installs every Debian package that the build, the main job and the tests
# need. Runs as root, or through sudo for another user; installs nothing
# when everything is installed already. First it writes what the trying
# host's default profile lacks (profile.sh); last it runs each outside
# reader the tests call once on a tiny input (readers.sh), and stops with
# the package to install when one does not work.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/profile.sh"
mapfile -t packages < <(grep -v '^\s*#' "$here/packages.txt" | tr -s ' \t' '\n' | grep -v '^$')

missing=()
for p in "${packages[@]}"; do
  # The status read whole, not searched in a pipe (see readers.sh).
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == *"install ok installed"* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  else
    as_root=(sudo)
  fi
  echo "setup: installing ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
"$here/readers.sh"
