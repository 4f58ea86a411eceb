#!/usr/bin/env bash
# Time from F12 and from a click on 急停 to the stop frame on the line, for
# the console (hex log shown, trend window open) beside a bare Qt window that
# sends the same frame (the floor), under three loads: polls only, status
# replies at 11,520 bytes a second (the most 115200 baud carries) and a flood
# of replies. The console and the floor each run on an X server of their own.
# Prints, per load, median, 95th percentile and worst of each kind of press,
# and whether the console is within 1.5 times the floor's 95th percentile.
#
#   bash bench/estop_latency.sh [presses of each kind] [loads...]
#
# VARNEX_BENCH_DISPLAYS="72 73" uses those display numbers; otherwise the X
# servers pick free ones. VARNEX_BENCH_SLICES_OVER=MS has the console report
# the events that kept its thread longer than MS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/bench"
presses=${1:-100}
shift || true
loads=("$@")
[ ${#loads[@]} -gt 0 ] || loads=(polls replies flood)

private=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$private"
}
trap cleanup EXIT

# An X server of its own for each window, so that neither waits on the other's.
read -r -a wanted <<<"${VARNEX_BENCH_DISPLAYS:-}"
displays=()
for i in 0 1; do
  if [ -n "${wanted[$i]:-}" ]; then
    Xvfb ":${wanted[$i]}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    displays+=(":${wanted[$i]}")
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$private/display$i" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$private/display$i" ] && break; sleep 0.1; done
    displays+=(":$(cat "$private/display$i")")
  fi
done
for display in "${displays[@]}"; do
  for _ in $(seq 100); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
done

for load in "${loads[@]}"; do
  # Other work on the machine shows in the floor's figures too.
  echo "load=$load machine_loadavg=\"$(cut -d' ' -f1-3 /proc/loadavg)\""
  "$bench/varnex-bench-estop-latency" --console-display "${displays[0]}" --floor-display "${displays[1]}" \
    --load "$load" --presses "$presses" --slices-over "${VARNEX_BENCH_SLICES_OVER:-0}"
done
