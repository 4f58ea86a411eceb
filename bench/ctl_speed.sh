#!/usr/bin/env bash
# varnexctl's speed against the simulated board, side by side with a
# minimal pyserial script: start to exit, replies a second, period hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
/usr/bin/python3 "$root/bench/ctl_speed.py" "$root/build" "$@"
