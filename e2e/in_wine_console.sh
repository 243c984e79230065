#!/usr/bin/env bash
# Usage: e2e/in_wine_console.sh [--drive X] WINE PROGRAM.EXE [ARGS...]
# Runs a Windows test program under Wine in a console of its own (a pty of
# script's), prints what it wrote, and exits with its exit code. With --drive,
# drive X: is a fresh directory while it runs. WINEPREFIX names the prefix,
# ~/.wine by default.
set -euo pipefail
drive=
if [ "${1:-}" = --drive ]; then
  drive=$2
  shift 2
fi
wine=$1
shift
prefix=${WINEPREFIX:-$HOME/.wine}
# Wine takes the host's character set for file names, and the console's code
# pages, from the locale: the tests are written for UTF-8 names and code page
# 437, whatever locale (or none, as under cron) the run inherits.
export LC_ALL=C.UTF-8
log=$(mktemp "${TMPDIR:-/tmp}/brim-wine-log.XXXXXX")
cleanup=(rm -rf "$log")
if [ -n "$drive" ]; then
  node=$(mktemp -d "${TMPDIR:-/tmp}/brim-wine-node.XXXXXX")
  link="$prefix/dosdevices/${drive,,}:"
  cleanup+=("$node" "$link")
  ln -sfn "$node" "$link"
fi
trap '"${cleanup[@]}"' EXIT

# The program's own output goes to the log, so that the console holds only
# what the programs under test drew there.
command=$(printf '%q ' "$wine" "$@")
status=0
script -qec "stty cols 80 rows 25; $command >$(printf '%q' "$log") 2>&1" /dev/null \
  </dev/null >/dev/null || status=$?
cat "$log"
exit "$status"
