#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every source file says under which licence it is, on its first lines
(after a #! or a doctype), and LICENSE holds that licence's text."""
import os
import re
import subprocess
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TAG = "SPDX-License-Identifier: MIT"
SOURCE = re.compile(r"(\.(cpp|h|S|s|inc|ld|py|sh|cmake|js|css|html|svg|1\.in)|CMakeLists\.txt|^\.ci/run)$")


def tracked_files():
    listed = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True)
    if listed.returncode == 0:
        return listed.stdout.split("\n")
    # A source release has no .git: every file it holds is the tree's.
    return [os.path.relpath(os.path.join(folder, name), ROOT)
            for folder, dirs, files in os.walk(ROOT) if "/build" not in folder[len(ROOT):] + "/"
            for name in files]


class LicenceTest(unittest.TestCase):
    def test_every_source_file_names_the_licence(self):
        sources = [name for name in tracked_files() if SOURCE.search(name)]
        self.assertGreater(len(sources), 100)  # the search itself finds them
        for name in sources:
            with open(os.path.join(ROOT, name), encoding="utf-8") as f:
                first = [f.readline() for _ in range(2)]
            with self.subTest(name=name):
                self.assertTrue(TAG in first[0] or (first[0].startswith(("#!", "<!doctype")) and TAG in first[1]))

    def test_the_licence_is_mit_from_the_developers(self):
        with open(os.path.join(ROOT, "LICENSE")) as f:
            text = f.read()
        self.assertTrue(text.startswith("MIT License\n\nCopyright (c) "))
        self.assertIn(" the lumo16 developers\n", text)
        self.assertIn("Permission is hereby granted, free of charge, to any person obtaining a copy", text)


if __name__ == "__main__":
    unittest.main()
