#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The same bytes from the same commit: the source release unpacked in two
folders and built in each, one after the other and under different umasks
(cpack under 022 in both: it gives the ar members of a .deb the umask's
modes), must give byte-identical artefacts (the .deb, LUMO16.COM, lumo16.zip and
every file of the web page). SOURCE_DATE_EPOCH is left unset, so the build
dates itself from the release's files. Every file that differs is named.

Usage: reproducible_test.py SCRATCH_FOLDER   (emptied first)
"""
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRATCH = None
UMASKS = (0o022, 0o002)


PACKAGE_UMASK = 0o022


def build(tree, umask):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    steps = ((umask, "", ["cmake", "--preset", "program"]), (umask, "", ["cmake", "--build", "--preset", "program"]),
             (PACKAGE_UMASK, "build/program", ["cpack", "-G", "DEB"]),
             (umask, "", ["cmake", "--preset", "web"]), (umask, "", ["cmake", "--build", "--preset", "web"]))
    for mask, folder, command in steps:
        old = os.umask(mask)
        try:
            subprocess.run(command, cwd=os.path.join(tree, folder), env=env, check=True, stdout=subprocess.DEVNULL)
        finally:
            os.umask(old)


def artefacts(tree):
    """{name relative to the tree: path} of what a build hands on."""
    found = glob.glob(os.path.join(tree, "build/program/lumo16_*.deb"))
    found += [p for p in (os.path.join(tree, "build/program/dos", n) for n in ("LUMO16.COM", "lumo16.zip"))
              if os.path.exists(p)]
    for folder, _, files in os.walk(os.path.join(tree, "build/web")):
        found += [os.path.join(folder, name) for name in files]
    return {os.path.relpath(p, tree): p for p in found}


class ReproducibleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        made = subprocess.run(["bash", os.path.join(ROOT, "tools/source_release.sh"), SCRATCH], check=True,
                              capture_output=True, text=True)
        cls.release = made.stdout.strip()
        cls.trees = []
        for n, umask in enumerate(UMASKS):
            folder = os.path.join(SCRATCH, f"build-{n + 1}")
            with tarfile.open(cls.release) as release:
                release.extractall(folder)
            (top,) = os.listdir(folder)
            cls.trees.append(os.path.join(folder, top))
            build(cls.trees[-1], umask)

    def test_the_release_holds_the_tree_and_no_build(self):
        version = os.path.basename(self.release)[len("lumo16-"):-len(".tar.gz")]
        with tarfile.open(self.release) as release:
            names = release.getnames()
        self.assertTrue(all(n == f"lumo16-{version}" or n.startswith(f"lumo16-{version}/") for n in names))
        for wanted in ("LICENSE", "CHANGELOG.md", "README.md", "CMakeLists.txt", "tools/source_release.sh"):
            self.assertIn(f"lumo16-{version}/{wanted}", names)
        self.assertFalse([n for n in names if "/build/" in n or n.endswith("/build")])
        with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
            self.assertIn(f"project(lumo16 VERSION {version} ", f.read())

    def test_two_builds_give_the_same_bytes(self):
        first, second = (artefacts(tree) for tree in self.trees)
        self.assertTrue(any(name.endswith(".deb") for name in first), first)
        self.assertIn("build/web/index.html", first)
        self.assertEqual(sorted(first), sorted(second))
        differing = []
        for name in sorted(first):
            with open(first[name], "rb") as a, open(second[name], "rb") as b:
                if a.read() != b.read():
                    differing.append(name)
        self.assertEqual(differing, [], "these differ between the two builds")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SCRATCH = os.path.abspath(sys.argv.pop())
    unittest.main()
