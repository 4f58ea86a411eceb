#!/usr/bin/env bash
# Runs the log flood benchmark at 1,000,000 and 10,000,000 bytes, hex log
# on and off, each in a fresh process so that peak memory is its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
bench="$root/build/bench/varnex-bench-log-flood"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bytes in 1000000 10000000; do
  for hex in on off; do
    "$bench" --bytes "$bytes" --hex "$hex"
  done
done
