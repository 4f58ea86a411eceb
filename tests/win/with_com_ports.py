#!/usr/bin/env python3
"""Runs a command while real ports of this Linux machine are COM ports of
the Windows build's Wine prefix: a suite under Wine, or a script that runs
the Windows programs.

usage: with_com_ports.py WINE_RUN VARNEX_SIM COMMAND [ARGUMENTS...]

Maps into the Wine prefix (dosdevices) of the Windows build:
  COM5  the Linux simulator's pseudo-terminal (varnex-sim, board 1)
  COM6  a pseudo-terminal nobody reads and nobody answers on
  COM7, COM8  pseudo-terminals whose far side closes once it has received a byte
and makes sure that COM42 is not mapped. Removes all of it afterwards and
ends the simulator; exits with the command's status.
"""

import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading


def start_simulator(sim, runtime_dir):
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir)
    process = subprocess.Popen([sim, "--name", "WINSIM"], stdout=subprocess.PIPE, env=env, text=True)
    ready, _, _ = select.select([process.stdout], [], [], 30)
    line = process.stdout.readline() if ready else ""
    match = re.search(r"\((/dev/pts/\d+)\)", line)
    if not match:
        process.kill()
        sys.exit(f"with_com_ports: the simulator did not say its port: {line!r}")
    # Whatever it says later must not fill the pipe and stop it.
    threading.Thread(target=process.stdout.read, daemon=True).start()
    return process, match.group(1)


def pseudo_terminal():
    """A pty: its master, and its slave kept open, so that the master reports
    nothing before the program under test opens the slave by its path."""
    master, slave = pty.openpty()
    return master, slave, os.ttyname(slave)


def close_on_first_byte(master):
    select.select([master], [], [])
    os.close(master)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    wine_run, sim = sys.argv[1:3]
    # CTest ends a suite that runs too long with SIGTERM: clean up all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("with_com_ports: terminated"))
    prefix = subprocess.run([wine_run, "--prefix"], check=True, capture_output=True, text=True).stdout.strip()
    dosdevices = os.path.join(prefix, "dosdevices")
    runtime_dir = tempfile.mkdtemp(prefix="varnex-win-serial-")
    mapped = []
    simulator = None
    fds = []
    try:
        simulator, board_pty = start_simulator(sim, runtime_dir)
        silent, silent_slave, silent_pty = pseudo_terminal()
        fds += [silent, silent_slave]
        ports = [("com5", board_pty), ("com6", silent_pty)]
        for name in ("com7", "com8"):
            vanishing, vanishing_slave, vanishing_pty = pseudo_terminal()
            fds.append(vanishing_slave)
            threading.Thread(target=close_on_first_byte, args=(vanishing,), daemon=True).start()
            ports.append((name, vanishing_pty))
        for name, target in ports:
            link = os.path.join(dosdevices, name)
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(target, link)
            mapped.append(link)
        missing = os.path.join(dosdevices, "com42")
        if os.path.lexists(missing):
            os.remove(missing)
        return subprocess.call(sys.argv[3:])
    finally:
        for link in mapped:
            os.remove(link)
        if simulator:
            simulator.send_signal(signal.SIGINT)
            try:
                simulator.wait(10)
            except subprocess.TimeoutExpired:
                simulator.kill()
                simulator.wait()
        for fd in fds:
            os.close(fd)
        shutil.rmtree(runtime_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
