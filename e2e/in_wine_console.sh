#!/usr/bin/env bash
# Usage: e2e/in_wine_console.sh WINE PROGRAM.EXE [ARGS...]
# Runs a Windows test program under Wine in a console of its own (a pty of
# script's) with drive N: at a fresh directory, prints what it wrote, and
# exits with its exit code. WINEPREFIX names the prefix, ~/.wine by default.
set -euo pipefail
wine=$1
shift
prefix=${WINEPREFIX:-$HOME/.wine}
node=$(mktemp -d "${TMPDIR:-/tmp}/brim-wine-node.XXXXXX")
log=$(mktemp "${TMPDIR:-/tmp}/brim-wine-log.XXXXXX")
link="$prefix/dosdevices/n:"
trap 'rm -f "$link"; rm -rf "$node" "$log"' EXIT
ln -sfn "$node" "$link"

# The program's own output goes to the log, so that the console holds only
# what the programs under test drew there.
command=$(printf '%q ' "$wine" "$@")
status=0
script -qec "stty cols 80 rows 25; $command >$(printf '%q' "$log") 2>&1" /dev/null \
  </dev/null >/dev/null || status=$?
cat "$log"
exit "$status"
