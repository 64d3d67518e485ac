#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The layer check: quiet on the real tree, and loud on a small tree that
breaks each rule once."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECK = os.path.join(ROOT, "tools", "check_layers.py")

# (file, its include line, whether the check must report it)
CASES = [
    ("scene/model.h", '#include "trace/camera.h"', True),      # up into the tracer
    ("trace/shade.cpp", '#include "display/palette.h"', True),  # sideways
    ("display/dither.cpp", '#include "trace/frame.h"', True),
    ("base/log.cpp", '#include "scene/scene_model.h"', True),
    ("display/vga_driver.cpp", '#include "platform/vga/adapter.h"', True),  # past the seam
    ("platform/host/console.cpp", '#include "app/program.h"', True),  # a target into the core
    ("platform/dos/dos.cpp", '#include "platform/host/console.h"', True),
    ("platform/vga/scanout.cpp", "#include <unistd.h>", True),  # the adapter stays portable
    ("platform/console/key_script.cpp", "#include <unistd.h>", True),  # so does the key script
    ("platform/dos/dos.cpp", '#include "platform/console/key_script.h"', True),
    ("render/render.cpp", '#include "nowhere/thing.h"', True),
    ("trace/camera.cpp", '#include "scene/scene_model.h"', False),
    ("render/render.cpp", '#include "display/vga_driver.h"', False),
    ("display/vga_driver.cpp", '#include "platform/vga_registers.h"', False),
    ("platform/host/console.cpp", '#include "platform/vga/scanout.h"', False),
    ("platform/host/console.cpp", "#include <unistd.h>", False),
    ("platform/web/console_web.cpp", '#include "platform/console/key_script.h"', False),
    ("app/program.cpp", '#include "base/log.h"', False),
]


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_the_tree_itself_is_in_order(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_case(self):
        for path, line, reported in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as source:
                    source.write("// a fixture\n" + line + "\n")
                result = run_check(root)
                self.assertEqual(result.returncode, 1 if reported else 0, result.stdout)
                if reported:
                    self.assertIn(path + ":2:", result.stdout)


if __name__ == "__main__":
    unittest.main()
