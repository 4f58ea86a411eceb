#!/usr/bin/python3
"""varnexctl's speed against the simulated board, side by side with a
minimal pyserial script (ctl_pyserial_status.py):

1. one status request, from process start to exit (median of many runs);
2. status --watch --interval 0: decoded replies a second, every one printed;
3. status --watch --interval 10: how well the period holds (share of
   periods within +-2 ms).

usage: ctl_speed.py BUILD_DIR [RUNS]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
here = os.path.dirname(os.path.abspath(__file__))
ctl = os.path.join(build, "src", "ctl", "varnexctl")
sim = os.path.join(build, "sim", "varnex-sim")
pyserial = ["/usr/bin/python3", os.path.join(here, "ctl_pyserial_status.py")]


def start_simulator(runtime):
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    process = subprocess.Popen([sim, "--name", "BENCH", "--quiet"], env=env, stdout=subprocess.DEVNULL)
    link = os.path.join(runtime, "varnex-ports", "BENCH")
    for _ in range(500):
        if os.path.exists(link):
            return process, link
        time.sleep(0.01)
    sys.exit("varnex-sim published no port")


def start_to_exit(command):
    times = []
    for _ in range(runs):
        begin = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL)
        times.append((time.perf_counter() - begin) * 1000)
        if done.returncode != 0:
            sys.exit(f"{command[0]} ended with {done.returncode}")
    times.sort()
    return statistics.median(times), times[int(len(times) * 0.9)]


def watch(command, expected):
    """Runs a watch; returns the replies' times in ms since the first request."""
    output = subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(output) != expected:
        sys.exit(f"{command[0]} printed {len(output)} lines, not {expected}")
    if output[0].startswith("{"):
        return [json.loads(line)["elapsed_ms"] for line in output]
    return [float(line.split()[0]) for line in output]


def rate(elapsed):
    return (len(elapsed) - 1) / ((elapsed[-1] - elapsed[0]) / 1000)


def period_hold(elapsed, interval):
    periods = [b - a for a, b in zip(elapsed, elapsed[1:])]
    within = sum(1 for p in periods if abs(p - interval) <= 2.0)
    periods.sort()
    return 100.0 * within / len(periods), periods[int(len(periods) * 0.01)], periods[int(len(periods) * 0.99)]


with tempfile.TemporaryDirectory() as runtime:
    os.chmod(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    simulator, port = start_simulator(runtime)
    try:
        print(f"{'':28} {'varnexctl':>22} {'pyserial':>22}")
        ctl_median, ctl_p90 = start_to_exit([ctl, "status", "--port", "BENCH"])
        py_median, py_p90 = start_to_exit(pyserial + [port])
        print(f"{'status, start to exit (ms)':28} {ctl_median:9.1f} (p90 {ctl_p90:5.1f}) {py_median:9.1f} (p90 {py_p90:5.1f})"
              f"   median of {runs} runs")

        count = 5000
        ctl_fast = watch([ctl, "status", "--port", "BENCH", "--watch", "--interval", "0", "--count", str(count),
                          "--format", "json"], count)
        py_fast = watch(pyserial + [port, str(count), "0"], count)
        print(f"{'--interval 0 (replies/s)':28} {rate(ctl_fast):22.0f} {rate(py_fast):22.0f}"
              f"   {count} replies, each printed")

        count = 1000
        ctl_beat = period_hold(watch([ctl, "status", "--port", "BENCH", "--watch", "--interval", "10", "--count",
                                      str(count), "--format", "json"], count), 10)
        py_beat = period_hold(watch(pyserial + [port, str(count), "10"], count), 10)
        print(f"{'--interval 10, within 2 ms':28} {ctl_beat[0]:21.1f}% {py_beat[0]:21.1f}%"
              f"   {count} replies")
        print(f"{'  1st..99th percentile (ms)':28} {ctl_beat[1]:11.2f}..{ctl_beat[2]:<9.2f} "
              f"{py_beat[1]:11.2f}..{py_beat[2]:<9.2f}")
    finally:
        simulator.terminate()
        simulator.wait()
