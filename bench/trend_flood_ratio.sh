#!/usr/bin/env bash
# What the open trend window costs the console under a flood: the 10 MB
# hex-log flood with the trend window closed and open, in turns, each case in
# a fresh process, so that both meet the same load on the machine. Prints
# each run, the median seconds of each case and their ratio (open / closed).
#
#   bash bench/trend_flood_ratio.sh [rounds] [bytes]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/bench/varnex-bench-log-flood"
rounds=${1:-5}
bytes=${2:-10000000}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
declare -A times=([closed]="" [open]="")
declare -A cpus=([closed]="" [open]="")
for ((round = 1; round <= rounds; round++)); do
  for window in closed open; do
    line=$("$bench" --bytes "$bytes" --log hex --trend-window "$window" 2>/dev/null)
    echo "$line" | cut -d' ' -f1-8
    seconds=$(echo "$line" | sed -n 's/.* seconds=\([0-9.]*\).*/\1/p')
    times[$window]+="$seconds "
    cpus[$window]+="$(echo "$line" | sed -n 's/.* cpu_s=\([0-9.]*\).*/\1/p') "
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
ratio() { awk -v o="$1" -v c="$2" 'BEGIN {printf "%.3f", o / c}'; }
closed=$(echo "${times[closed]}" | median)
open=$(echo "${times[open]}" | median)
cpuClosed=$(echo "${cpus[closed]}" | median)
cpuOpen=$(echo "${cpus[open]}" | median)
echo "median_seconds_closed=$closed median_seconds_open=$open ratio_open_to_closed=$(ratio "$open" "$closed")"
echo "median_cpu_s_closed=$cpuClosed median_cpu_s_open=$cpuOpen cpu_ratio_open_to_closed=$(ratio "$cpuOpen" "$cpuClosed")"
