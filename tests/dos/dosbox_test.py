# SPDX-License-Identifier: MIT
"""LUMO16.COM in DOSBox, as a person at a DOS PC would run it: the picture
after the render and after each of two d presses is captured by DOSBox
(Ctrl-F5) and compared pixel for pixel with the host build's headless
screenshots of the same run (tests/e2e/reference, or the host build for a
generated scene of ten thousand spheres in extended memory); the exit status, the
log and standard output are read from the DOS folder. What a DOS user meets
beyond the pictures is in dos_user_test.py.

usage: python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM build/release/lumo16 [--v86 DOSBOX]
(the host build makes the pictures of the generated large scene; with
--v86, every test runs in that DOSBox, whose DOS runs in virtual 8086 mode
under a VCPI server, as under EMM386: tools/build_v86_dosbox.sh)
"""
import concurrent.futures
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_harness  # noqa: E402
from dosbox_harness import (FULL_LOG, LARGE_SCENE_SPHERES, REFERENCES, SCENES, SIZES, USAGE, WORKERS,  # noqa: E402
                            cluster_scene, dos_text, host_pictures, large_scene_runs, plain_run, render_run)
from dos_user_test import DosUserTest  # noqa: E402, F401
from way_out_test import WayOutTest  # noqa: E402, F401
from pngread import differing_pixels, read_png  # noqa: E402


class DosBoxTest(unittest.TestCase):
    def test_pictures_match_the_host_build(self):
        cases = [(scene, size) for scene in SCENES for size in SIZES]
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            results = dict(zip(cases, pool.map(lambda c: render_run(*c), cases)))
        for (scene, size), r in results.items():
            with self.subTest(scene=scene, size=size):
                print(f"  {scene} {size}: {r['seconds']:.1f} s in DOSBox", file=sys.stderr)
                self.assertEqual(r["status"], 0)
                self.assertEqual(r["log"], FULL_LOG.format(size))
                self.assertEqual(len(r["pictures"]), 3)
                for n, picture in enumerate(r["pictures"], 1):
                    reference = read_png(os.path.join(REFERENCES, f"{scene}-{size}-{n}.png"))
                    self.assertEqual(differing_pixels(picture, reference), 0, f"picture {n}")

    def test_a_large_scene_in_extended_memory(self):
        # Ten thousand spheres: several MiB, far more than conventional
        # memory holds. The pictures are the host's; a second run in the same
        # DOSBox renders again, so the first gave the memory back. Under a
        # memory manager the memory comes from XMS, or without XMS from the
        # VCPI server's pages.
        variants = {"XMS": {}}
        if dosbox_harness.V86:
            variants["VCPI pages"] = {"xms": False}
        with tempfile.TemporaryDirectory() as work:
            scene = os.path.join(work, "large.scn")
            cluster_scene(scene, LARGE_SCENE_SPHERES)
            references = host_pictures(scene, "320x240", "d d q")
            with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
                results = dict(zip(variants, pool.map(lambda o: large_scene_runs(scene, **o), variants.values())))
        for variant, r in results.items():
            with self.subTest(variant):
                print(f"  {LARGE_SCENE_SPHERES} spheres, two runs ({variant}): {r['seconds']:.1f} s in DOSBox",
                      file=sys.stderr)
                self.assertEqual(r["status"], 0, r["stderr"])
                self.assertEqual(r["log"], FULL_LOG.format("320x240"))
                self.assertEqual(len(r["pictures"]), 4)
                for n, reference in enumerate(references, 1):
                    self.assertEqual(differing_pixels(r["pictures"][n - 1], reference), 0, f"picture {n}")
                self.assertEqual(differing_pixels(r["pictures"][3], references[0]), 0, "the second run's picture")
                self.assertEqual(r["second status"].strip(), "0")
                self.assertEqual(r["second log"], FULL_LOG.format("320x240"))

    def test_failures_as_on_the_host(self):
        with tempfile.TemporaryDirectory() as work:
            large = os.path.join(work, "large.scn")
            cluster_scene(large, LARGE_SCENE_SPHERES)
            cases = {
                "help": ("-h", None),
                "refused size": ("-s 320x480 -i TWOBALLS.SCN", "twoballs"),
                # With extended memory 480 rows of 1280 bytes fit: the mode is refused.
                "refused width": ("-s 640x480 -i TWOBALLS.SCN", "twoballs"),
                # Without it they are more than conventional memory holds.
                "too large without XMS": ("-s 640x480 -i TWOBALLS.SCN", "twoballs", {"xms": False}),
                # A scene larger than all the memory there is: 1 MiB extended.
                "too large for all memory": ("-i LARGE.SCN", None, {"memory": 2, "files": {"LARGE.SCN": large}}),
                "missing input": ("-i MISSING.SCN", None),
                "unrecognized": ("-o OUT.TXT", None),
            }
            with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
                results = dict(zip(cases, pool.map(lambda c: plain_run(c[0], c[1], **(c[2] if len(c) > 2 else {})),
                                                   cases.values())))
        for name, r in results.items():
            print(f"  {name}: {r['seconds']:.1f} s in DOSBox", file=sys.stderr)
        self.assertEqual(results["help"]["status"], 0)
        self.assertEqual(results["help"]["stdout"], dos_text(USAGE))
        self.assertEqual(results["help"]["log"], "starting lumo16\n")
        self.assertEqual(results["help"]["stderr"], "")
        self.assertEqual(results["refused size"]["status"], 1)
        self.assertEqual(results["refused size"]["log"],
                         "starting lumo16\nloading scene file\ninitializing graphics: 320x480 8bpp\n")
        self.assertEqual(results["refused size"]["stderr"],
                         dos_text("currently only 200 and 240 heights supported\n"))
        self.assertEqual(results["refused width"]["status"], 1)
        self.assertEqual(results["refused width"]["log"],
                         "starting lumo16\nloading scene file\ninitializing graphics: 640x480 8bpp\n")
        self.assertEqual(results["refused width"]["stderr"],
                         dos_text("currently only 320-wide 8bpp modes supported\n"))
        # Under a memory manager without XMS, its VCPI server has the
        # extended memory: the mode is refused, as with XMS.
        refused_width = {key: results["refused width"][key] for key in ("status", "stderr", "log")}
        without_xms = refused_width if dosbox_harness.V86 else {
            "status": 1, "stderr": dos_text("malloc failed: Cannot allocate memory\n"), "log": "starting lumo16\n"}
        for name, expected in (("too large without XMS", without_xms), ("too large for all memory", {
                "status": 1, "stderr": dos_text("malloc failed: Cannot allocate memory\n"),
                "log": "starting lumo16\nloading scene file\n"})):
            with self.subTest(name):
                for key, value in expected.items():
                    self.assertEqual(results[name][key], value, key)
        self.assertEqual(results["missing input"]["status"], 1)
        self.assertEqual(results["missing input"]["log"], "starting lumo16\n")
        self.assertEqual(results["missing input"]["stderr"],
                         dos_text("failed to open input file MISSING.SCN: No such file or directory\n"))
        self.assertEqual(results["unrecognized"]["status"], 1)
        self.assertEqual(results["unrecognized"]["stderr"], dos_text("unrecognized argument: -o\n" + USAGE))


if __name__ == "__main__":
    dosbox_harness.COM = os.path.abspath(sys.argv[1])
    dosbox_harness.LUMO16 = os.path.abspath(sys.argv[2])
    if len(sys.argv) > 4 and sys.argv[3] == "--v86":
        dosbox_harness.DOSBOX = os.path.abspath(sys.argv[4])
        dosbox_harness.V86 = True
    unittest.main(argv=[sys.argv[0], "-v"])
