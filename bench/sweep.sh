#!/bin/sh
# What an operator could run instead of Brimsweep: a shell loop over the
# AREAS.BBS in the current directory that, for every area directory holding
# 2.msg, runs the cleaning tool on it and copies the template over its
# Lastread. DOS paths on drive C: are found under $DOS_DRIVE_C.
# Usage: sweep.sh CLEANTOOL TEMPLATE
set -eu
clean=$1
template=$2
tr '\\' '/' <AREAS.BBS | while read -r path rest; do
  case $path in
    ?*:/*) ;;
    *) continue ;;
  esac
  dir=$DOS_DRIVE_C${path#[Cc]:}
  if [ -f "$dir/2.msg" ]; then
    "$clean" "$dir" >/dev/null || true
    cp "$template" "$dir/Lastread" || true
  fi
done
