#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The .deb as a user gets it: unpacked into a scratch root with dpkg -x,
its binary run headless on one of its own scenes. It must end with status
0 and show the same screens as the binary of the build it was made from.

Usage: package_test.py BUILD_DIR   (a build of the program preset, after cpack)
"""
import glob
import gzip
import os
import platform
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngread import read_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

BUILD = None
SCENE = "usr/share/lumo16/scenes/twoballs.scn"
KEYS = "d d q"  # the rendered picture, then two dithered ones


def package_path():
    found = glob.glob(os.path.join(BUILD, "lumo16_*_*.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one lumo16_VERSION_ARCH.deb in {BUILD}, found {found}")
    return found[0]


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True, check=True).stdout.strip()


def run_headless(binary, scene, workdir):
    env = dict(os.environ, LUMO16_DISPLAY="none", LUMO16_KEYS=KEYS, LUMO16_SCREENSHOT="shot")
    for name in ("LUMO16_INDEX", "LUMO16_MARKER"):
        env.pop(name, None)
    result = subprocess.run([binary, "-i", scene], cwd=workdir, env=env, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=120)
    shots = [read_png(os.path.join(workdir, f"shot-{n}.png")) for n in (1, 2, 3)
             if os.path.exists(os.path.join(workdir, f"shot-{n}.png"))]
    with open(os.path.join(workdir, "logfile.log")) as log:
        return result, shots, log.read()


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = package_path()
        cls.root = tempfile.mkdtemp(prefix="lumo16-root-")
        cls.addClassCleanup(shutil.rmtree, cls.root)
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)

    def test_name_and_fields(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        version = field(self.deb, "Version")
        self.assertEqual(os.path.basename(self.deb), f"lumo16_{version}_{arch}.deb")
        self.assertEqual(field(self.deb, "Package"), "lumo16")
        self.assertIn("libpng16-16", field(self.deb, "Depends"))
        self.assertNotIn("sdl", field(self.deb, "Depends").lower())
        self.assertIn("libsdl2-2.0-0", field(self.deb, "Recommends"))
        self.assertTrue(field(self.deb, "Description"))

    def test_files(self):
        wanted = ["usr/bin/lumo16", "usr/share/man/man1/lumo16.1.gz", "usr/share/doc/lumo16/README.md",
                  "usr/share/doc/lumo16/copyright", "usr/share/doc/lumo16/changelog.gz", SCENE]
        if platform.machine() in ("x86_64", "i686", "i386"):
            wanted += ["usr/share/lumo16/dos/LUMO16.COM", "usr/share/lumo16/dos/lumo16.zip"]
        for path in wanted:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/lumo16"), os.X_OK))
        com = os.path.join(self.root, "usr/share/lumo16/dos/LUMO16.COM")
        if os.path.exists(com):
            self.assertLessEqual(os.path.getsize(com), 65536 - 256)
            # The DOS package holds the same program.
            with zipfile.ZipFile(os.path.join(self.root, "usr/share/lumo16/dos/lumo16.zip")) as package:
                with open(com, "rb") as f:
                    self.assertEqual(package.read("BIN/LUMO16.COM"), f.read())

    def test_the_licence_changelog_and_version_travel_with_it(self):
        version = field(self.deb, "Version")
        with open(os.path.join(self.root, "usr/share/doc/lumo16/copyright")) as f:
            copyright_file = f.read()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nFiles: *\nCopyright: 2026-2027 the lumo16 developers\nLicense: MIT\n", copyright_file)
        with open(os.path.join(ROOT, "LICENSE")) as f:
            licence = f.read().split("\n", 2)[2].rstrip("\n")
        body = "\n".join(" " + (line or ".") for line in licence.split("\n"))
        self.assertIn("\nLicense: MIT\n" + body + "\n", copyright_file)
        with gzip.open(os.path.join(self.root, "usr/share/doc/lumo16/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"lumo16 ({version}) "))
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/lumo16.1.gz"), "rt") as f:
            page = f.read()
        self.assertIn(f'"lumo16 {version}"', page)
        self.assertIn("\n.SH COPYRIGHT\n", page)
        self.assertNotIn("@", page.split("\n.SH NAME")[0])

    def test_installed_binary_shows_the_builds_pictures(self):
        scene = os.path.join(self.root, SCENE)
        with tempfile.TemporaryDirectory() as installed_dir, tempfile.TemporaryDirectory() as built_dir:
            installed = run_headless(os.path.join(self.root, "usr/bin/lumo16"), scene, installed_dir)
            built = run_headless(os.path.join(BUILD, "lumo16"), scene, built_dir)
        result, shots, log = installed
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual(len(shots), 3)
        self.assertEqual((shots[0][0], shots[0][1]), (320, 240))
        self.assertNotEqual(shots[0], shots[1])  # dithering changed something
        self.assertEqual(shots, built[1])
        self.assertEqual(log, built[2])
        self.assertIn("rendering done", log)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    BUILD = os.path.abspath(sys.argv.pop())
    unittest.main(verbosity=2)
