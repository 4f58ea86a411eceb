#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console on a simulated
# gripper board. Stopping the console stops the simulator too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"

sim="$root/build/sim/varnex-sim"
console="$root/build/src/app/varnex"
port_name=SIM1

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Without a display the console runs on a virtual one, reachable only from
# this machine through VNC.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$display"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  x11vnc -display "$DISPLAY" -localhost -rfbport 5900 -nopw -forever -shared -quiet >/dev/null 2>&1 &
  pids+=($!)
  cat <<MSG
No display was found (DISPLAY and WAYLAND_DISPLAY are empty), so the console
runs on a virtual display ($DISPLAY). To see it, open a VNC viewer on this
machine at localhost:5900, or from another machine tunnel it first:
    ssh -L 5900:localhost:5900 $(whoami)@$(hostname)
The VNC server listens on this machine only.
MSG
fi

"$sim" --name "$port_name" &
pids+=($!)
# The simulator publishes its port here (the console looks in the same place).
case "${XDG_RUNTIME_DIR:-}" in
  /*) link="$XDG_RUNTIME_DIR/varnex-ports/$port_name" ;;
  *) link="/tmp/varnex-ports-$(id -u)/$port_name" ;;
esac
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

cat <<MSG
The simulated gripper board is on port $port_name (first in the port list).
Try: 打开串口, then 打开周期状态, then 抓取, and watch the opening fall and the
strain rise. The board's state changes are printed here.
MSG
"$console"
