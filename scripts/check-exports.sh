#!/usr/bin/env bash
# check-exports.sh MODULE NAME...: the module's dynamic symbol table defines
# exactly the names given (its interface), nothing else.
set -euo pipefail
module=$1
shift
want=$(printf '%s\n' "$@" | sort -u)
have=$(nm -D --defined-only "$module" | awk '{print $3}' | sed 's/@.*//' | grep -v '^$' | sort -u)
if [ "$want" != "$have" ]; then
  echo "exports of $module differ from its interface"
  diff <(echo "$want") <(echo "$have") || true
  exit 1
fi
