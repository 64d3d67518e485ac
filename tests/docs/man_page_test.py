#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The man page renders without a warning and documents every environment
variable the program reads and every option it takes."""
import os
import re
import shutil
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PAGE = os.path.join(ROOT, "docs", "lumo16.1.in")
# Where the program reads its variables: getenv on the host, dos_getenv on DOS.
READ = re.compile(r'getenv\(\s*"([A-Z0-9_]+)"|"(LUMO16_[A-Z0-9_]+)"')
SOURCE_DIRS = ["app", "base", "display", "platform", "render", "scene", "trace"]


def variables_read():
    names = set()
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(folder, name), encoding="utf-8") as source:
                        for match in READ.finditer(source.read()):
                            names.add(match.group(1) or match.group(2))
    return names


def page_section(text, title):
    match = re.search(r"^\.SH " + title + r"\n(.*?)(?=^\.SH )", text, re.S | re.M)
    return match.group(1) if match else ""


class ManPageTest(unittest.TestCase):
    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_renders_without_warnings(self):
        result = subprocess.run(["groff", "-man", "-ww", "-z", PAGE], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")

    def test_every_variable_is_documented(self):
        with open(PAGE, encoding="utf-8") as page:
            environment = page_section(page.read(), "ENVIRONMENT")
        names = variables_read()
        self.assertIn("LUMO16_DISPLAY", names)  # the search itself finds them
        for name in sorted(names):
            with self.subTest(name=name):
                self.assertRegex(environment, r"\.BR? [^\n]*\b" + name + r"\b")

    def test_every_option_and_section(self):
        with open(PAGE, encoding="utf-8") as page:
            text = page.read()
        for title in ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "SCENE FILES", "ENVIRONMENT",
                      "FILES", "EXIT STATUS", "EXAMPLES", "COPYRIGHT"]:
            self.assertIn(".SH " + title + "\n", text)
        options = page_section(text, "OPTIONS")
        for option in ["-i", "-s", "-h"]:
            self.assertIn(".B" + ("I" if option != "-h" else "") + " \\" + option, options)
        self.assertIn("logfile.log", page_section(text, "FILES"))


if __name__ == "__main__":
    unittest.main()
