#!/usr/bin/env bash
# Runs the log flood benchmark, each case in a fresh process so that peak
# memory is its own: status replies at 1,000,000 and 10,000,000 bytes with
# the hex log shown and with the log off, and 2 MiB of blanks in the text
# log (a line with no break point but the pane's width).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
bench="$root/build/bench/varnex-bench-log-flood"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bytes in 1000000 10000000; do
  for log in hex off; do
    "$bench" --bytes "$bytes" --log "$log"
  done
done
"$bench" --bytes 2097152 --log text --pattern blanks
# The trend's memory and redraw cost after a simulated week of polling.
"$root/build/bench/varnex-bench-trend-long-run"
# The trend window's CPU while nothing happens, closed and open.
"$root/build/bench/varnex-bench-trend-idle" --seconds 20
# What the open trend window costs the console under the 10 MB hex-log flood.
bash "$root/bench/trend_flood_ratio.sh"
# Time from F12 and from a click on 急停 to the line under load, beside a
# bare window (needs Xvfb and the XTest headers).
bash "$root/bench/estop_latency.sh"
# Many stations on one broker: 25 lines of four boards at 5 Hz, a bridge a
# line (needs Debian's mosquitto).
"$root/build/bench/varnex-bench-bridge-scale" --lines 25 --seconds 30 2>/dev/null
