#!/usr/bin/env python3
"""varnexctl.exe under Wine, as a technician runs it on Windows, against the
ports with_com_ports.py maps: the simulator on COM5, a silent port on COM6,
no port at all on COM42.

usage: ctl_under_wine.py WINE_RUN VARNEXCTL_EXE
"""

import json
import subprocess
import sys
import unittest

WINE_RUN = None
VARNEXCTL = None


def varnexctl(*arguments):
    return subprocess.run([WINE_RUN, VARNEXCTL, *arguments], capture_output=True, text=True, timeout=120)


class VarnexctlUnderWine(unittest.TestCase):
    def test_status_as_json_reads_the_board(self):
        run = varnexctl("--port", "COM5", "status", "--format", "json")
        self.assertEqual(run.returncode, 0, run.stderr)
        record = json.loads(run.stdout)
        # Wherever the jaws are (other tests move them), the board's values are in range;
        # the threshold is the simulator's starting one or the one the grab set, both 200.
        self.assertIn(record["opening"], range(0, 1001))
        self.assertIn(record["strain"], range(0, 4096))
        self.assertEqual(record["strain_threshold"], 200)
        self.assertRegex(record["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")

    def test_grab_waits_for_the_hold_and_release_lets_go(self):
        grab = varnexctl("--port", "COM5", "grab", "--speed", "500", "--force", "200", "--wait")
        self.assertEqual(grab.returncode, 0, grab.stderr)
        self.assertIn("held", grab.stdout)
        release = varnexctl("--port", "COM5", "release", "--speed", "500")
        self.assertEqual(release.returncode, 0, release.stderr)

    def test_failures_end_with_their_exit_codes(self):
        cases = [
            ("a silent port", ["--port", "COM6", "status"], 3, "gave no status reply"),
            ("a missing port", ["--port", "COM42", "status"], 1, "COM42"),
            ("a port name that is none", ["--port", "LPT1x", "status"], 1, "LPT1x"),
        ]
        for label, arguments, code, words in cases:
            with self.subTest(label):
                run = varnexctl(*arguments)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertIn(words, run.stderr)
                self.assertEqual(run.stdout, "")

    def test_help_speaks_of_windows(self):
        run = varnexctl("--help")
        self.assertEqual(run.returncode, 0, run.stderr)
        for windows in ["COM5", "%ERRORLEVEL%", "COM1 to COM255"]:
            self.assertIn(windows, run.stdout)
        for linux in ["ttyUSB0", "/dev/", "by-id", "echo $?", "group", "jq"]:
            self.assertNotIn(linux, run.stdout)

    def test_a_missing_port_says_where_to_look(self):
        run = varnexctl("--port", "COM42", "status")
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertTrue(run.stderr.startswith("varnexctl: COM42: "), run.stderr)
        self.assertIn("Device Manager's \"Ports (COM & LPT)\"", run.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    WINE_RUN, VARNEXCTL = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
