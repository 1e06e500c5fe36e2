#!/usr/bin/env bash
# Writes the trying host's default profile, zrhost.ini in the Windows
# directory ($ZRWIN_WINDIR, else $XDG_CONFIG_HOME/zarnow/windows, else
# ~/.config/zarnow/windows): every section of scripts/zrhost.ini that the
# profile does not have yet is added, so what a user changed stays. The
# symbol files of a build tree (its symbols/ folder) are linked into the
# Windows directory as symbols/, so that their paths fit the symbol
# engine's 63 characters.
#   scripts/profile.sh [BUILD-TREE]     default: build/ of this checkout
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$root/build}
case "$tree" in /*) ;; *) tree="$PWD/$tree" ;; esac
windir=${ZRWIN_WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/zarnow/windows}
case "$windir" in /*) ;; *) windir="$PWD/$windir" ;; esac
mkdir -p "$windir"
# A folder of symbol files the user made there stays as it is; a link to
# another tree's symbols is pointed at this one, and says so.
if [ -L "$windir/symbols" ] || [ ! -e "$windir/symbols" ]; then
  old=$(readlink "$windir/symbols" || true)
  if [ "$old" != "$tree/symbols" ]; then
    ln -sfn "$tree/symbols" "$windir/symbols"
    [ -n "$old" ] && echo "profile: $windir/symbols now links to $tree/symbols (was $old)"
  fi
fi
symbols="$windir/symbols/"
# The longest symbol file name in the symbol engine's section (its face
# lines read "Face=file;...").
longest=$(awk -F'[=;]' '
  /^\[/ { faces = tolower($0) ~ /^\[typefaces,zfesym\]/; next }
  faces && /^[^;%]/ && length($2) > length(best) { best = $2 }
  END { print best ".SYM" }' "$root/scripts/zrhost.ini")
if [ $((${#symbols} + ${#longest})) -gt 63 ]; then
  echo "profile: $symbols is too long a folder for symbol files (63 characters with the file name);" \
       "set ZRWIN_WINDIR to a shorter folder" >&2
fi
profile="$windir/zrhost.ini"
touch "$profile"

# The sections of the profile, in lower case (section names ignore case).
have=$(sed -n 's/^[[:space:]]*\[\([^]]*\)\].*/\1/p' "$profile" | tr '[:upper:]' '[:lower:]')
section=""
added=()
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    \;* | "") continue ;;
    \[*\]*)
      section=$(printf '%s' "$line" | sed 's/^\[\([^]]*\)\].*/\1/')
      lower=$(printf '%s' "$section" | tr '[:upper:]' '[:lower:]')
      if grep -qxF -- "$lower" <<<"$have"; then
        section=""
      else
        printf '\r\n%s\r\n' "$line" >>"$profile"
        added+=("$section")
      fi
      ;;
    *)
      if [ -n "$section" ]; then printf "%s\r\n" "${line//@SYMBOLS@/$symbols}" >>"$profile"; fi
      ;;
  esac
done <"$root/scripts/zrhost.ini"
if [ ${#added[@]} -gt 0 ]; then
  echo "profile: added to $profile: ${added[*]}"
fi
