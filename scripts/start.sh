#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console on a simulated
# gripper board. Stopping the console stops the simulator too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" varnex varnex-sim

sim="$root/build/sim/varnex-sim"
console="$root/build/src/app/varnex"

pids=()
private=$(mktemp -d)  # only this user can read it
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$private"
}
trap cleanup EXIT INT TERM

# Waits up to five seconds for a command to succeed.
wait_for() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Quick starts side by side take turns while they choose their display,
# VNC port and simulated port, so that no two choose the same.
exec 9>"/tmp/varnex-quickstart-$(id -u).lock"
flock 9

# Without a display the console runs on a virtual display, reachable only
# from this machine through VNC with a password made for this run. The X
# server and the VNC server each pick a free display and port themselves.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The X server admits only clients that show a cookie made for this run,
  # so that other users on this machine cannot reach the display directly.
  # The cookie goes to xauth on its input, never on a command line.
  cookie=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
  export XAUTHORITY="$private/Xauthority"
  : >"$XAUTHORITY"
  echo "add :0 . $cookie" | xauth -q -f "$XAUTHORITY" source -
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$private/display" >/dev/null 2>&1 &
  pids+=($!)
  wait_for test -s "$private/display" || { echo "The virtual display did not start." >&2; exit 1; }
  export DISPLAY=":$(cat "$private/display")"
  echo "add $DISPLAY . $cookie" | xauth -q -f "$XAUTHORITY" source -
  # A small window manager, so that windows have title bars (where the
  # console shows a lost port or a silent board) and can be moved.
  openbox >/dev/null 2>&1 &
  pids+=($!)

  password=""
  while [ ${#password} -lt 8 ]; do
    password+=$(head -c 64 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
  done
  password=${password:0:8}  # the longest a VNC password can be
  (umask 077 && printf '%s\n' "$password" >"$private/vncpasswd")
  # The server reads the password from the file (never from its command
  # line, which anyone can see with ps) and removes the file.
  x11vnc -display "$DISPLAY" -localhost -passwdfile "rm:$private/vncpasswd" -forever -shared \
    >"$private/vnc.out" 2>"$private/vnc.err" &
  pids+=($!)
  wait_for grep -q '^PORT=' "$private/vnc.out" \
    || { echo "The VNC server did not start:" >&2; tail -n 5 "$private/vnc.err" >&2; exit 1; }
  vnc_port=$(sed -n 's/^PORT=//p' "$private/vnc.out" | head -n 1)
  cat <<MSG
No display was found (DISPLAY and WAYLAND_DISPLAY are empty), so the console
runs on a virtual display ($DISPLAY). To see it, open a VNC viewer on this
machine at localhost:$vnc_port with the password $password (made for this run
only), or from another machine tunnel it first:
    ssh -L $vnc_port:localhost:$vnc_port $(whoami)@$(hostname)
The VNC server listens on this machine only.
MSG
fi

# The simulator publishes its port in the ports folder, where the console,
# varnexctl and every varnex-sim look, from this shell or any other of this
# user's: $XDG_RUNTIME_DIR/varnex-ports, or /tmp/varnex-ports-UID where
# XDG_RUNTIME_DIR is not set (the rule of src/portdir/PublishedPorts.h). The
# environment is left as it is, so that another shell finds the same folder.
case "${XDG_RUNTIME_DIR:-}" in
  /*) ports="$XDG_RUNTIME_DIR/varnex-ports" ;;
  *) ports="/tmp/varnex-ports-$(id -u)" ;;
esac
# The first name that no running simulator holds.
n=1
while [ -e "$ports/SIM$n" ]; do n=$((n + 1)); done
port_name="SIM$n"
"$sim" --name "$port_name" &
pids+=($!)
wait_for test -e "$ports/$port_name" || { echo "The simulator did not start." >&2; exit 1; }
flock -u 9
exec 9>&-

cat <<MSG
The simulated gripper board is on port $port_name (in the port list),
published in $ports
where varnexctl and varnex-sim from another shell of yours find it too, e.g.
    $root/build/src/ctl/varnexctl status --port $port_name
(a shell whose XDG_RUNTIME_DIR differs from this one's looks elsewhere).
Try: 打开串口, then 打开周期状态, then 抓取, and watch the opening fall and the
strain rise. Press 显示打开 to see the bytes received in the log pane.
The board's state changes are printed here.
To stop, press 软件推出 in the console, or Ctrl+C here.
MSG
"$console"
