#!/usr/bin/env bash
# The system's main job after the build: the demo scene drawn through the
# imaging system and written by every output processor of the host's
# profile (a PNG picture, a placeable metafile, ASCII and binary DXF, CGM,
# and a file of each other kind the profile lists, such as the raster
# formats of the raster processor), the metafile imported back through the
# metafile filter and exported again as DXF; each file's path and size.
#   scripts/demo.sh [BUILD-TREE [OUT-DIR]]   default: build/, BUILD-TREE/demo
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$root/build}
out=${2:-$tree/demo}
zrhost="$tree/bin/zrhost"
windir=${ZRWIN_WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/zarnow/windows}
case "$windir" in /*) ;; *) windir="$PWD/$windir" ;; esac
profile="$windir/zrhost.ini"
mkdir -p "$out"
files=()

draw() { # FILE [ARGS...]
  "$zrhost" draw shapes --export "$@" >/dev/null
  files+=("$1")
}

draw "$out/shapes.png"
# One file a processor of [Output Processors] (value "FILE;N|F;EXTENSION"),
# named by its extension (the profile's lines may end in CR LF); an extension two processors write is left out,
# since the type choice would ask which.
mapfile -t extensions < <(awk -F'=' '
  { sub(/\r$/, "") }
  /^\[/ { inside = tolower($0) ~ /^\[output processors\]/; next }
  inside && /^[^;]/ && NF > 1 {
    n = split($2, token, /[ \t;]+/)
    ext = n >= 3 ? tolower(token[3]) : ""
    if (ext != "") count[ext]++
    if (ext != "" && count[ext] == 1) order[++k] = ext
  }
  END { for (i = 1; i <= k; i++) if (count[order[i]] == 1) print order[i] }' "$profile")
for ext in "${extensions[@]}"; do
  case "$ext" in
    png) ;;  # the picture above
    dxf)
      # The encoding said each time, and not kept in the profile.
      draw "$out/shapes.dxf" --options FormatASCII=1,ForgetOptions=1
      draw "$out/shapes-binary.dxf" --options FormatASCII=0,ForgetOptions=1
      ;;
    *) draw "$out/shapes.$ext" ;;
  esac
done
# The metafile read back by the metafile filter and written again as DXF.
if [ -e "$out/shapes.wmf" ]; then
  "$zrhost" import "$out/shapes.wmf" --export "$out/shapes-wmf.dxf" \
    --export-options FormatASCII=1,ForgetOptions=1 >/dev/null
  files+=("$out/shapes-wmf.dxf")
fi
for f in "${files[@]}"; do
  printf '%s %s bytes\n' "$f" "$(stat -c %s "$f")"
done
