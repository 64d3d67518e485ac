# SPDX-License-Identifier: MIT
"""The web page in a real headless Chromium, served from 127.0.0.1 by the
test itself: the pictures, keys, messages and exit statuses of the native
program (here), and the page as people use it (page_use_test.py).

    python3 web_test.py PAGE_DIR LUMO16 [SCREENSHOT_DIR]

PAGE_DIR is the built page (build/web), LUMO16 the host build, for the
pictures and messages to compare with; SCREENSHOT_DIR, when given, is where
pictures of the page are saved.
"""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_harness  # noqa: E402
from page_harness import REFERENCES, SCENES, SIZES, PageCase, native_run, scene_text  # noqa: E402
from page_use_test import PageUseTest  # noqa: E402, F401

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


class PageTest(PageCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.timings = []

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        page = page_harness.PAGE_DIR
        total = sum(os.path.getsize(os.path.join(page, n)) for n in os.listdir(page))
        print(f"\nthe page's files: {total / 1024:.0f} KiB in all")
        if cls.timings:
            print("\nfrom Render to the first key wait (ms): scene, size, Chromium, native one thread")
            for row in cls.timings:
                print("  %-10s %s %8.1f %8.1f  (%.2fx)" % (row + (row[2] / row[3],)))

    def test_render_dither_dither_quit_equal_the_native_screens(self):
        def after_quit():
            # The last picture stays, marked as ended.
            self.assertTrue(self.js("return document.querySelector('.monitor.ended') !== null"))
            self.assertEqual(self.js("return lumo16.stderr"), "")

        page_harness.check_every_example(self, after_quit)

    def test_escape_during_a_render_leaves_the_native_partial_picture(self):
        scene = os.path.join(SCENES, "shadows.scn")
        for keys in ("esc@3", "esc@20"):
            with self.subTest(keys=keys):
                work = tempfile.mkdtemp(dir=self.work)
                native = native_run(work, scene, "320x240", keys + " q")
                self.assertEqual(native.returncode, 0, native.stderr)
                first = self.render(scene_text("shadows"), "320x240", keys)
                self.wait_for_wait(first + 1)
                self.assert_same_picture(os.path.join(work, "shot-1.png"), "the picture Escape left")
                self.press("q")
                self.assertEqual(self.wait_for_end(), 0)
                with open(os.path.join(work, "logfile.log")) as f:
                    self.assertEqual(self.js("return lumo16.log"), f.read())

    def test_a_line_of_unknown_type_shows_the_native_message(self):
        text = scene_text("twoballs") + "x 1 2 3 4 5 6 7 8 9\n"
        path = os.path.join(self.work, "unknown.scn")
        with open(path, "w") as f:
            f.write(text)
        native = native_run(self.work, path, "320x240", "q")
        self.assertEqual(native.stderr, "unknown type: x\n")
        first = self.render(text, "320x240")
        self.wait_for_wait(first + 1)
        self.assertEqual(self.js("return lumo16.stderr"), native.stderr)
        self.assertEqual(self.js("return document.getElementById('stderr').textContent"), native.stderr)
        self.press("q")
        self.assertEqual(self.wait_for_end(), native.returncode)
        with open(os.path.join(self.work, "logfile.log")) as f:
            self.assertEqual(self.js("return lumo16.log"), f.read())

    def test_keys_typed_in_the_editor_stay_there(self):
        first = self.render(scene_text("twoballs"), "320x240")
        self.wait_for_wait(first + 1)
        editor = self.driver.find_element(By.ID, "scene")
        editor.click()
        editor.send_keys("dq")
        time.sleep(0.3)  # time for a key that wrongly went through to act
        self.assertIsNone(self.js("return lumo16.exitStatus"))
        self.assertEqual(self.js("return lumo16.waits"), first + 1)
        self.assert_same_picture(os.path.join(REFERENCES, "twoballs-320x240-1.png"), "not dithered")
        self.driver.find_element(By.ID, "screen").click()
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_examples_and_files_fill_the_editor(self):
        Select(self.driver.find_element(By.ID, "example")).select_by_value("shadows")
        self.assertEqual(self.js("return document.getElementById('scene').value"), scene_text("shadows"))
        self.driver.find_element(By.ID, "file").send_keys(os.path.join(SCENES, "mirrors.scn"))
        self.wait_until("the file in the editor", "return document.getElementById('scene').value === arguments[0]",
                        scene_text("mirrors"))

    def test_render_again_during_a_run_and_after_its_end(self):
        # Render while a run waits ends it cleanly; the new run starts afresh.
        first = self.render(scene_text("mirrors"), "320x200")
        self.wait_for_wait(first + 1)
        self.press("d")
        self.wait_for_wait(first + 2)
        second = self.render(scene_text("colours"), "320x240")
        self.wait_for_wait(second + 1)
        self.assert_same_picture(os.path.join(REFERENCES, "colours-320x240-1.png"), "the second run")
        self.assertTrue(self.js("return lumo16.log.startsWith('starting lumo16\\n')"))
        self.press(["q"])
        self.assertEqual(self.wait_for_end(), 0)
        third = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(third + 1)
        self.assert_same_picture(os.path.join(REFERENCES, "twoballs-320x200-1.png"), "the run after the end")
        if page_harness.SCREENSHOTS:
            self.driver.save_screenshot(os.path.join(page_harness.SCREENSHOTS, "page.png"))
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_time_to_the_first_key_wait(self):
        # A figure for the record, not a test of speed: printed at the end.
        for name in ("twoballs", "shadows"):
            for size in SIZES:
                native = []
                for _ in range(3):
                    work = tempfile.mkdtemp(dir=self.work)
                    start = time.monotonic()
                    native_run(work, os.path.join(SCENES, name + ".scn"), size, "q", LUMO16_THREADS="1")
                    native.append((time.monotonic() - start) * 1000)
                browser = []
                for _ in range(3):
                    first = self.render(scene_text(name), size)
                    self.wait_for_wait(first + 1)
                    browser.append(self.js("return lumo16.firstWaitMs"))
                    self.press("q")
                    self.wait_for_end()
                self.timings.append((name, size, min(browser), min(native)))


if __name__ == "__main__":
    page_harness.PAGE_DIR = os.path.abspath(sys.argv[1])
    page_harness.LUMO16 = os.path.abspath(sys.argv[2])
    page_harness.SCREENSHOTS = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    unittest.main(argv=[sys.argv[0], "-v"])
