#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The web page in a real headless Firefox ESR, over WebDriver BiDi: the
native program's pictures after the render and after d and d for every
example at both sizes, Escape's partial picture, the native message and
log, the editor's keys, shared and damaged links, a short screen, the
picture between polls, large scenes kept and refused as links, Render
while loading, a file opened again, the focus after q, the text boxes'
roles, and no error in the console on any of it (a run ended by q or
Escape included).

    python3 firefox_test.py PAGE_DIR LUMO16
"""
import base64
import json
import os
import shutil
import statistics
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_harness  # noqa: E402
from bidi_firefox import Firefox  # noqa: E402
from page_harness import SCENES, TIMEOUT, QuietHandler, long_scene, native_run, scene_text, serve  # noqa: E402
from page_use_test import large_scene  # noqa: E402
from pngread import decode_png, differing_pixels, read_png  # noqa: E402


class FirefoxPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(page_harness.PAGE_DIR)
        cls.url = "http://127.0.0.1:%d/" % cls.server.server_address[1]
        cls.work = tempfile.mkdtemp(prefix="lumo16-firefox-test-")
        cls.browser = Firefox(TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.browser.navigate("about:blank")
        self.browser.navigate(self.url)
        self.browser.js("localStorage.clear()")
        self.browser.navigate(self.url)
        self.browser.wait_until("the page", "typeof window.lumo16 === 'object' && lumo16.state === 'idle'")
        self.browser.errors.clear()

    def tearDown(self):
        self.assertEqual(self.browser.errors, [], "errors in the console")

    def js(self, expression):
        return self.browser.js(expression)

    def put_in_editor(self, text):
        self.js(f"""(() => {{ const editor = document.getElementById('scene');
                   editor.value = {json.dumps(text)};
                   editor.dispatchEvent(new Event('input')); }})()""")

    def render(self, text, size, keys=""):
        waits = self.js("lumo16.waits")
        self.js(f"""(() => {{ const editor = document.getElementById('scene');
                   editor.value = {json.dumps(text)};
                   editor.dispatchEvent(new Event('input'));
                   document.getElementById('size').value = {json.dumps(size)};
                   lumo16.keyScript = {json.dumps(keys)};
                   document.getElementById('render').click(); }})()""")
        return waits

    def press(self, key):
        self.browser.press(key)

    def stop_and_quit(self, first):
        self.js("document.getElementById('render').focus()")
        self.press("Escape")
        self.wait_for_wait(first + 1)
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def wait_for_wait(self, n):
        self.browser.wait_until(f"key wait {n}", f"lumo16.waits >= {n} || lumo16.exitStatus !== null")
        self.assertEqual(self.js("lumo16.waits"), n, self.js("lumo16.stderr"))

    def wait_for_end(self):
        self.browser.wait_until("the end of the run", "lumo16.exitStatus !== null")
        return self.js("lumo16.exitStatus")

    def assert_same_picture(self, reference_path, what):
        url = self.js("document.getElementById('screen').toDataURL('image/png')")
        picture = decode_png(base64.b64decode(url.split(",", 1)[1]))
        self.assertEqual(differing_pixels(picture, read_png(reference_path)), 0, what)

    def test_render_dither_dither_quit_equal_the_native_screens(self):
        page_harness.check_every_example(self)

    def test_escape_during_a_render_leaves_the_native_partial_picture(self):
        scene = os.path.join(SCENES, "shadows.scn")
        work = tempfile.mkdtemp(dir=self.work)
        native = native_run(work, scene, "320x240", "esc@3 q")
        first = self.render(scene_text("shadows"), "320x240", "esc@3")
        self.wait_for_wait(first + 1)
        self.assert_same_picture(os.path.join(work, "shot-1.png"), "the picture Escape left")
        self.press("Escape")
        self.assertEqual(self.wait_for_end(), native.returncode)
        with open(os.path.join(work, "logfile.log")) as f:
            self.assertEqual(self.js("lumo16.log"), f.read())

    def test_a_line_of_unknown_type_shows_the_native_message(self):
        first = self.render(scene_text("twoballs") + "x 1 2 3 4 5 6 7 8 9\n", "320x200")
        self.wait_for_wait(first + 1)
        self.assertEqual(self.js("document.getElementById('stderr').textContent"), "unknown type: x\n")
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_keys_typed_in_the_editor_stay_there(self):
        first = self.render(scene_text("twoballs"), "320x240")
        self.wait_for_wait(first + 1)
        self.js("document.getElementById('scene').focus()")
        self.press("d")
        self.press("q")
        time.sleep(0.3)  # time for a key that wrongly went through to act
        self.assertIsNone(self.js("lumo16.exitStatus"))
        self.assertEqual(self.js("lumo16.waits"), first + 1)
        self.js("document.getElementById('render').focus()")
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_a_shared_link_opens_and_a_damaged_one_says_so(self):
        self.render(scene_text("mirrors"), "320x200")
        self.js("document.getElementById('share').click()")
        self.browser.wait_until("the link", "lumo16.shareUrl !== null")
        link = self.js("lumo16.shareUrl")
        self.browser.wait_until("a run under way", "lumo16.runsAlive === 1")
        for url, whole in ((link, True), (link[:-6], False)):
            with self.subTest(whole=whole):
                self.browser.navigate("about:blank")
                self.browser.navigate(url)
                self.browser.wait_until("the page", "lumo16.state === 'idle'")
                note = self.js("document.getElementById('scene-note').hidden ? '' : "
                               "document.getElementById('scene-note').textContent")
                if whole:
                    self.assertEqual(self.js("document.getElementById('scene').value"), scene_text("mirrors"))
                    self.assertEqual(self.js("document.getElementById('size').value"), "320x200")
                    self.assertEqual(note, "")
                else:
                    self.assertIn("link is damaged", note)
                    self.assertEqual(self.js("location.hash"), "")

    def test_the_picture_grows_between_the_programs_looks_at_the_keyboard(self):
        self.js(page_harness.COUNT_DRAWS)
        first = self.render(long_scene(), "320x200")
        self.browser.wait_until("the render under way", "lumo16.state === 'rendering'")
        time.sleep(3)
        draws = self.js(page_harness.DRAWS_WHILE_RENDERING)
        self.stop_and_quit(first)
        passes = page_harness.draws_by_pass(draws)
        self.assertGreater(max(passes.values()), 3, passes)
        per_second = page_harness.repaints_a_second(draws)
        print(f"\n  Firefox: repaints a second during a render at 320x200: median {statistics.median(per_second)}"
              f" ({per_second})", file=sys.stderr)

    def test_a_large_scene_is_kept_and_one_too_large_to_share_says_so(self):
        text = large_scene(100000)
        self.put_in_editor(text)
        self.browser.wait_until("the scene kept", "(localStorage.getItem('lumo16.scene') || '').includes('inDatabase')")
        self.browser.navigate("about:blank")
        self.browser.navigate(self.url)
        self.browser.wait_until("the page", "lumo16.state === 'idle'")
        self.assertEqual(self.js("document.getElementById('scene').value.length"), len(text))
        self.js("document.getElementById('share').click()")
        self.browser.wait_until("the verdict", "!document.getElementById('share-too-large').hidden")
        self.assertIn("too large to share as a link", self.js("document.getElementById('share-too-large').textContent"))
        self.assertIsNone(self.js("lumo16.shareUrl"))
        self.assertEqual(self.js("location.hash"), "")

    def test_render_pressed_while_the_program_loads_starts_when_it_is_ready(self):
        QuietHandler.slow["/lumo16.wasm"] = 2
        self.addCleanup(QuietHandler.slow.clear)
        self.browser.bypass_cache(True)
        self.addCleanup(self.browser.bypass_cache, False)
        self.browser.navigate("about:blank")
        self.browser.navigate(self.url)
        self.assertEqual(self.js("lumo16.state"), "loading")
        self.js("document.getElementById('render').click()")
        self.assertIn("starts as soon as it is ready", self.js("document.getElementById('status').textContent"))
        self.wait_for_wait(1)
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_opening_the_same_file_again_reads_it_anew(self):
        path = os.path.join(self.work, "mine.scn")
        for text in (scene_text("mirrors"), scene_text("mirrors") + "# edited since\n"):
            with open(path, "w") as f:
                f.write(text)
            self.browser.set_files("file", [path])
            self.browser.wait_until("the file in the editor",
                                    f"document.getElementById('scene').value === {json.dumps(text)}")

    def test_the_on_screen_q_gives_its_focus_to_render(self):
        first = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(first + 1)
        # Headless, Firefox's window has no focus, and Enter on a button clicks nothing: a real click.
        self.browser.click("key-q")
        self.assertEqual(self.wait_for_end(), 0)
        self.browser.wait_until("the focus on Render", "document.activeElement.id === 'render'")

    def test_the_text_boxes_are_regions_with_their_names(self):
        for name in ("Standard error", "logfile.log"):
            self.assertEqual(self.browser.accessible("region", name), 1, name)

    def test_on_a_short_screen_the_picture_its_keys_and_status_fit(self):
        for width, height in ((667, 375), (1280, 500)):
            with self.subTest(width=width):
                self.browser.set_viewport(width, height, 2 if width < 800 else 1)
                first = self.render(scene_text("twoballs"), "320x200")
                self.wait_for_wait(first + 1)
                time.sleep(0.1)  # the page refits once a frame
                for element in ("screen", "key-esc", "status"):
                    top, bottom = self.js(f"(() => {{ const r = document.getElementById('{element}')"
                                          ".getBoundingClientRect(); return [r.top, r.bottom]; })()")
                    self.assertGreaterEqual(top, 0, element)
                    self.assertLessEqual(bottom, height, element)
                self.press("q")
                self.wait_for_end()
        self.browser.set_viewport(1280, 900)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page_harness.PAGE_DIR = os.path.abspath(sys.argv[1])
    page_harness.LUMO16 = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], "-v"])
