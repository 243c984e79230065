#!/bin/sh
# The node's cleaning tool: PURGE.SH /K,N DIR keeps 1.msg (the area's
# high-water mark) and the N highest-numbered messages of the area directory
# DIR, and deletes the other numbered messages. The interpreter hands it DIR
# as a host path.
set -eu
case "${1:-}" in
  /K,*) keep=${1#/K,} ;;
  *) echo "usage: PURGE.SH /K,count DIRECTORY" >&2; exit 2 ;;
esac
case "$keep" in
  '' | *[!0-9]*) echo "PURGE.SH: not a count: $keep" >&2; exit 2 ;;
esac
dir=${2:-}
[ -d "$dir" ] || { echo "PURGE.SH: no such area: $dir" >&2; exit 1; }

find "$dir" -maxdepth 1 -type f -name '[0-9]*.msg' |
  sed -n 's|.*/\([0-9][0-9]*\)\.msg$|\1|p' | sort -n | grep -vx 1 |
  head -n "-$keep" |
  while read -r n; do rm -f -- "$dir/$n.msg"; done
