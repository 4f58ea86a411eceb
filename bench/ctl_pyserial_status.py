#!/usr/bin/python3
"""The yardstick for varnexctl's speed: the minimal pyserial script a
technician would write for the gripper board's status request.

usage: ctl_pyserial_status.py PORT [COUNT [INTERVAL_MS]]
Prints one line a reply: milliseconds since the first request, opening,
strain, strain threshold. Exits 3 when a reply is missing or broken.
"""
import sys
import time

import serial

STATUS_REQUEST = bytes([0xEB, 0x90, 0x01, 0x01, 0x14, 0x16])
REPLY_LENGTH = 12


def main():
    port = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    interval = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.0
    line = serial.Serial(port, 115200, timeout=0.5)
    start = time.monotonic()
    due = start
    for _ in range(count):
        line.write(STATUS_REQUEST)
        reply = line.read(REPLY_LENGTH)
        if len(reply) != REPLY_LENGTH or reply[:5] != b"\xee\x16\x01\x07\x14" or sum(reply[2:11]) & 0xFF != reply[11]:
            sys.exit(3)
        opening = int.from_bytes(reply[5:7], "little", signed=True)
        strain = int.from_bytes(reply[7:9], "little")
        threshold = int.from_bytes(reply[9:11], "little")
        print(f"{(time.monotonic() - start) * 1000:.3f} {opening} {strain} {threshold}", flush=True)
        due = max(due + interval, time.monotonic())
        time.sleep(max(0.0, due - time.monotonic()))


main()
