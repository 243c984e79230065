#!/bin/sh
# The node's cleaning tool: PURGE.SH /K,N DIR keeps 1.msg (the area's
# high-water mark) and the N highest-numbered messages of the area DIR, a
# DOS path on drive C:, and deletes the other numbered messages.
set -eu
case "${1:-}" in
  /K,*) keep=${1#/K,} ;;
  *) echo "usage: PURGE.SH /K,count C:\\AREA" >&2; exit 2 ;;
esac
case "$keep" in
  '' | *[!0-9]*) echo "PURGE.SH: not a count: $keep" >&2; exit 2 ;;
esac
case "${2:-}" in
  [Cc]:\\*) ;;
  *) echo "PURGE.SH: not a directory on drive C: ${2:-}" >&2; exit 2 ;;
esac
# The node keeps its directories in lower case.
dir=${DOS_DRIVE_C:?}/$(printf '%s' "${2#??}" | tr '\\' / | tr 'A-Z' 'a-z')
[ -d "$dir" ] || { echo "PURGE.SH: no such area: $2" >&2; exit 1; }

find "$dir" -maxdepth 1 -type f -name '[0-9]*.msg' |
  sed -n 's|.*/\([0-9][0-9]*\)\.msg$|\1|p' | sort -n | grep -vx 1 |
  head -n "-$keep" |
  while read -r n; do rm -f -- "$dir/$n.msg"; done
