#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""lumo16 built for another CPU (arm64 under qemu-user, 32-bit x86 with the
x87) shows the same screens to the bit: every example scene at both sizes
after the render and two d presses equals the reference pictures, and the
pictures an Escape leaves, the log and the messages equal the host build's,
on one thread and on all.

usage: other_cpu_test.py HOST_LUMO16 [RUNNER ...] LUMO16
  e.g. other_cpu_test.py build/release/lumo16 qemu-aarch64 -L / build/arm64/lumo16
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from pngread import differing_pixels, read_png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCES = os.path.join(ROOT, "tests", "e2e", "reference")
SCENES = sorted(n[:-4] for n in os.listdir(os.path.join(ROOT, "scenes")) if n.endswith(".scn"))
SIZES = ("320x240", "320x200")
THREADS = ("1", None)  # one, and every core
TIMEOUT = 300
HOST = None
COMMAND = None  # the other CPU's lumo16, with what runs it


def run(command, scene, size, keys, threads, scene_text=None):
    """Screenshots, log, standard error and status of one headless run."""
    work = tempfile.mkdtemp(prefix="lumo16-cpu-")
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LUMO16_")}
        env.update(LUMO16_DISPLAY="none", LUMO16_KEYS=keys, LUMO16_SCREENSHOT="shot")
        if threads:
            env["LUMO16_THREADS"] = threads
        path = os.path.join(ROOT, "scenes", scene + ".scn")
        if scene_text is not None:
            path = os.path.join(work, "scene.scn")
            with open(path, "w") as f:
                f.write(scene_text)
        result = subprocess.run(command + ["-s", size, "-i", path], cwd=work, env=env, capture_output=True,
                                text=True, timeout=TIMEOUT)
        shots = sorted((n for n in os.listdir(work) if n.startswith("shot-")), key=lambda n: int(n[5:-4]))
        with open(os.path.join(work, "logfile.log")) as f:
            log = f.read()
        return [read_png(os.path.join(work, n)) for n in shots], log, result.stderr, result.returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)


class OtherCpuTest(unittest.TestCase):
    def test_the_example_screens_equal_the_references(self):
        for scene in SCENES:
            for size in SIZES:
                for threads in THREADS:
                    with self.subTest(scene=scene, size=size, threads=threads or "all"):
                        shots, _, err, status = run(COMMAND, scene, size, "d d q", threads)
                        self.assertEqual((status, err), (0, ""))
                        self.assertEqual(len(shots), 3)
                        for n, shot in enumerate(shots, 1):
                            reference = read_png(os.path.join(REFERENCES, f"{scene}-{size}-{n}.png"))
                            self.assertEqual(differing_pixels(shot, reference), 0, f"picture {n}")

    def test_escape_pictures_logs_and_messages_equal_the_host_builds(self):
        unknown = open(os.path.join(ROOT, "scenes", "shadows.scn")).read() + "x 1 2 3 4 5 6 7 8 9\n"
        for keys in ("esc@1 d q", "esc@3 d d q", "esc@17 d q"):
            for size in SIZES:
                for threads in THREADS:
                    with self.subTest(keys=keys, size=size, threads=threads or "all"):
                        here = run(COMMAND, "shadows", size, keys, threads, unknown)
                        host = run([HOST], "shadows", size, keys, threads, unknown)
                        self.assertEqual(here[1:], host[1:])  # log, messages, status
                        self.assertEqual(len(here[0]), len(host[0]))
                        for n, (a, b) in enumerate(zip(here[0], host[0]), 1):
                            self.assertEqual(differing_pixels(a, b), 0, f"picture {n}")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    HOST = os.path.abspath(sys.argv[1])
    COMMAND = sys.argv[2:-1] + [os.path.abspath(sys.argv[-1])]
    unittest.main(argv=[sys.argv[0], "-v"])
