#!/usr/bin/env python3
"""The Windows packages as a technician gets them: both programs carry their
icon, version record and manifest; the zip holds Qt's Chinese translations
and the licence texts; and under Wine, in a prefix of its own, the installer
installs silently into Program Files with a Start-menu entry, the installed
console starts on its own DLLs and shows its window, and the silent
uninstall leaves nothing behind.

usage: windows_package.py ZIP INSTALLER PREFIX WINE WINESERVER WINDRES
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ZIP = INSTALLER = PREFIX = WINE = WINESERVER = WINDRES = None
PROGRAMS = {
    "varnex.exe": "Varnex operator console for an electric gripper",
    "varnexctl.exe": "Varnex command-line client for an electric gripper",
}
LICENCES = ["README.txt", "LGPL-3.txt", "GPL-3.txt", "Qt-Base.txt", "Qt-SerialPort.txt", "Qt-Charts.txt",
            "MinGW-GCC-runtime.txt", "MinGW-w64.txt"]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnex"


class Xvfb:
    """An X server of its own, for Wine's windows."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                         "-nolisten", "tcp"], pass_fds=[write],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            self.display = ":" + display.readline().strip()
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


class WindowsPackage(unittest.TestCase):
    def test_programs_carry_icon_version_and_manifest(self):
        with tempfile.TemporaryDirectory() as folder:
            with zipfile.ZipFile(ZIP) as archive:
                archive.extractall(folder)
            (top,) = os.listdir(folder)
            for program, description in PROGRAMS.items():
                with self.subTest(program):
                    resources = subprocess.run([WINDRES, "-i", os.path.join(folder, top, program), "-O", "rc"],
                                               capture_output=True, text=True, errors="replace", check=True).stdout
                    expected = ["RT_GROUP_ICON */\nBEGIN\n   0, 1, 4,", "FILEVERSION 1, 0, 0, 1",
                                "RT_MANIFEST", ">PerMonitorV2</dpiAwareness>", 'level=""asInvoker""']
                    for name, value in [("ProductName", "Varnex"), ("FileVersion", "1.0.0.1"),
                                        ("ProductVersion", "1.0.0.1"), ("FileDescription", description),
                                        ("OriginalFilename", program)]:
                        expected.append('VALUE "%s", "%s"' % (name, value))
                    for text in expected:
                        self.assertTrue(text in resources, "%s has no %s" % (program, text))

    def test_zip_holds_translations_and_licences(self):
        with zipfile.ZipFile(ZIP) as archive:
            names = {name.split("/", 1)[1] for name in archive.namelist() if "/" in name}
        self.assertIn("translations/qtbase_zh_CN.qm", names)
        for licence in LICENCES:
            self.assertIn("licences/" + licence, names)

    def test_silent_install_start_and_uninstall(self):
        program_files = os.path.join(PREFIX, "drive_c", "Program Files", "Varnex")
        start_menu = os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                                  "Programs", "Varnex")
        self.wine(INSTALLER, "/S")
        for path in ["varnex.exe", "varnexctl.exe", "Qt6Core.dll", "platforms/qwindows.dll",
                     "translations/qtbase_zh_CN.qm", "licences/LGPL-3.txt", "Uninstall.exe"]:
            self.assertTrue(os.path.isfile(os.path.join(program_files, path)), path)
        self.assertTrue(os.path.isfile(os.path.join(start_menu, "Varnex.lnk")), os.listdir(start_menu))
        self.assertEqual(self.wine("reg", "query", UNINSTALL_KEY, check=False).returncode, 0)

        version = self.wine(r"C:\Program Files\Varnex\varnexctl.exe", "--version")
        self.assertEqual(version.stdout.strip(), "varnexctl 1.0.0.1")
        # The console as the Start menu starts it: its own DLLs and its own
        # platform plugin, a real window.
        console = subprocess.Popen([WINE, r"C:\Program Files\Varnex\varnex.exe", "-platform", "windows"],
                                   env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(self.window_appears("Varnex", console), "the installed console showed no window")
        finally:
            subprocess.run([WINESERVER, "-k"], env=self.env)
            console.wait(timeout=60)

        self.wine(r"C:\Program Files\Varnex\Uninstall.exe", "/S")
        self.assertFalse(os.path.exists(program_files), self.listing(program_files))
        self.assertFalse(os.path.exists(start_menu), self.listing(start_menu))
        self.assertNotEqual(self.wine("reg", "query", UNINSTALL_KEY, check=False).returncode, 0)
        self.assertNotEqual(self.wine("reg", "query", r"HKLM\Software\Varnex", check=False).returncode, 0)

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb().__enter__()
        shutil.rmtree(PREFIX, ignore_errors=True)
        cls.env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       DISPLAY=cls.xvfb.display)
        cls.env.pop("WINEPATH", None)  # the installed programs stand on their own
        subprocess.run([WINE, "wineboot", "--init"], env=cls.env, capture_output=True, check=True)
        subprocess.run([WINESERVER, "-w"], env=cls.env, check=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run([WINESERVER, "-k"], env=cls.env)
        cls.xvfb.__exit__()
        shutil.rmtree(PREFIX, ignore_errors=True)

    def wine(self, *arguments, check=True):
        """Runs a Windows program and waits until every process it started has ended."""
        run = subprocess.run([WINE, *arguments], env=self.env, capture_output=True, text=True,
                             errors="replace", timeout=300)
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=300)
        if check:
            self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def window_appears(self, name, process, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and process.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                   env=self.env, capture_output=True, text=True)
            if found.stdout.strip():
                return True
            time.sleep(0.5)
        return False

    @staticmethod
    def listing(folder):
        return [os.path.join(root, name) for root, _, names in os.walk(folder) for name in names]


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    ZIP, INSTALLER, PREFIX, WINE, WINESERVER, WINDRES = sys.argv[1:7]
    unittest.main(argv=sys.argv[:1], verbosity=2)
