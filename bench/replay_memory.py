#!/usr/bin/python3
"""varnex-sim --replay on a big capture: how long until the port is there,
how much memory the simulator holds, and whether the playing keeps the
capture's timing from its first byte.

usage: replay_memory.py BUILD_DIR [MEGABYTES]

The capture (MEGABYTES of traffic lines, 500 by default) holds a status
reply a line: one a millisecond for its first 5 s, then 1000 a millisecond.
Played with its timing, the first half second brings 500 replies (6000
bytes), the first two seconds 2000 (24000 bytes); a burst brings more.
Then a capture that is one enormous line (a sparse file of 1 GiB of zeros,
no newline) is offered: the simulator reads it through, finds no received
bytes and ends; its peak memory is printed.
Prints the figures; judges nothing.
"""
import os
import select
import subprocess
import sys
import tempfile
import termios
import time
import tty

STATUS_REQUEST = bytes([0xEB, 0x90, 0x01, 0x01, 0x14, 0x16])
REPLY_HEX = b"EE 16 01 07 14 F4 01 00 08 B8 0B DC"
SPARSE_MS = 5000
LINES_PER_MS = 1000


def stamp(ms):
    seconds, millis = divmod(ms, 1000)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return b"2026-12-16T%02d:%02d:%02d.%03d" % (10 + hours, minutes, seconds, millis)


def write_capture(path, megabytes):
    """The capture's lines; returns the count of reply bytes in it."""
    target = megabytes * 1000 * 1000
    written = 0
    lines = 0
    with open(path, "wb") as out:
        out.write(stamp(0) + b" TX " + b"EB 90 01 01 14 16\n")
        for ms in range(SPARSE_MS):
            out.write(stamp(ms) + b" RX " + REPLY_HEX + b"\n")
        lines = SPARSE_MS
        ms = SPARSE_MS
        while written < target:
            block = (stamp(ms) + b" RX " + REPLY_HEX + b"\n") * LINES_PER_MS
            out.write(block)
            written += len(block)
            lines += LINES_PER_MS
            ms += 1
    return lines * 12


def vm_value(pid, key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return line.split()[1] + " kB"
    return "?"


def enormous_line(build, folder, env):
    """The simulator offered a 1 GiB sparse file: seconds until it ends, its peak memory in kB."""
    path = os.path.join(folder, "sparse-traffic.txt")
    with open(path, "wb") as out:
        out.truncate(1 << 30)
    started = time.monotonic()
    sim = subprocess.Popen([os.path.join(build, "sim", "varnex-sim"), "--name", "BENCHSPARSE", "--quiet",
                            "--replay", path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(sim.pid, 0)
    sim.returncode = 0  # reaped here, with its usage
    return time.monotonic() - started, usage.ru_maxrss


def main():
    build = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    with tempfile.TemporaryDirectory() as folder:
        capture = os.path.join(folder, "big-traffic.txt")
        total = write_capture(capture, megabytes)
        size = os.path.getsize(capture)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        started = time.monotonic()
        sim = subprocess.Popen([os.path.join(build, "sim", "varnex-sim"), "--name", "BENCHREPLAY", "--quiet",
                                "--replay", capture], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        link = os.path.join(runtime, "varnex-ports", "BENCHREPLAY")
        while not os.path.exists(link):
            if sim.poll() is not None:
                sys.exit("varnex-sim ended: " + sim.stderr.read().decode())
            time.sleep(0.01)
        published = time.monotonic() - started
        port = os.open(link, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(port)
        termios.tcflush(port, termios.TCIOFLUSH)
        time.sleep(0.3)
        os.write(port, STATUS_REQUEST)
        asked = time.monotonic()
        got = 0
        first = None
        in_first = {0.5: 0, 2.0: 0}
        poller = select.poll()
        poller.register(port, select.POLLIN)
        while got < total and time.monotonic() - asked < 600:
            if not poller.poll(1000):
                continue
            chunk = os.read(port, 65536)
            now = time.monotonic()
            if first is None:
                first = now
            for span in in_first:
                if now - first < span:
                    in_first[span] += len(chunk)
            got += len(chunk)
        ended = time.monotonic()
        peak = vm_value(sim.pid, "VmHWM")
        resident = vm_value(sim.pid, "VmRSS")
        sim.send_signal(2)
        sim.wait(10)
        os.close(port)
        os.remove(capture)
        sparse_seconds, sparse_peak = enormous_line(build, folder, env)
    print(f"capture: {size / 1e6:.0f} MB, {total} reply bytes")
    print(f"port published {published:.2f} s after the start")
    print(f"first byte {((first or ended) - asked) * 1000:.1f} ms after the command frame")
    for span, got_then in in_first.items():
        print(f"bytes in the first {span} s of playing: {got_then} (the capture has {int(span * 1000) * 12} there)")
    print(f"all {got} bytes in {ended - asked:.1f} s")
    print(f"simulator memory: peak {peak}, at the end {resident}")
    print(f"one enormous line (1 GiB sparse file): read through in {sparse_seconds:.1f} s, "
          f"peak memory {sparse_peak} kB")


main()
