# SPDX-License-Identifier: MIT
"""The page as people use it for a few minutes: long texts, quick clicks,
the keyboard, a phone, scenes kept and shared, a screen reader's view, and
a page that keeps answering while the program works. Run by web_test.py."""
import base64
import os
import random
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_harness  # noqa: E402
from page_harness import REFERENCES, ROOT, SCENES, TIMEOUT, PageCase, QuietHandler, long_scene, native_run, scene_text  # noqa: E402
from pngread import differing_pixels, read_png  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

UNKNOWN_LINES = 50000
RENDERS_IN_A_ROW = 100
# Render, wait, q, wait for the end, N times; then the heap after a full
# collection.
RENDERS_IN_THE_PAGE = """
const [count, done] = [arguments[0], arguments[arguments.length - 1]];
const render = document.getElementById('render');
const until = (test) => new Promise((resolve) => {
  const look = () => (test() ? resolve() : setTimeout(look, 5));
  look();
});
(async () => {
  for (let i = 0; i < count; ++i) {
    render.click();
    await until(() => lumo16.state === 'waiting');
    document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'q', bubbles: true, cancelable: true}));
    await until(() => lumo16.state === 'ended');
  }
  gc();
  gc();  // a second collection takes what the first left to finalise
  done(performance.memory.usedJSHeapSize);
})();
"""
MEASURED_FRAMES = 90  # a second and a half at 60 Hz
MEASURED_KEYS = 10


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def large_scene(count, seed=1):
    """`count` spheres at random places, as a generated scene has them: text
    that compresses about as little as such scenes do."""
    generator = random.Random(seed)
    lines = ["camera 0 0 -30  45  0 0 0", "light -10 10 -20"]
    lines += [f"sphere {generator.uniform(-9, 9):.4f} {generator.uniform(-9, 9):.4f} {generator.uniform(-9, 9):.4f}  "
              f"{generator.uniform(0.01, 0.05):.4f}  {generator.random():.3f} {generator.random():.3f} "
              f"{generator.random():.3f}  20 0" for _ in range(count)]
    return "\n".join(lines) + "\n"


class PageUseTest(PageCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.figures = []

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if cls.figures:
            print("\nthe page in use:")
            for line in cls.figures:
                print("  " + line)

    def tearDown(self):
        self.cdp("Emulation.clearDeviceMetricsOverride")

    def start_long_render(self):
        first = self.render(long_scene(), "320x240")
        self.wait_until("the render under way", "return lumo16.state === 'rendering'")
        return first

    def stop_and_quit(self, first):
        self.press_on("render", Keys.ESCAPE)
        self.wait_for_wait(first + 1)
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def workers(self):
        return [t for t in self.cdp("Target.getTargets")["targetInfos"] if t["type"] == "worker"]

    def assert_workers_end(self, most):
        """A worker ended a moment ago may still be listed: it must go."""
        deadline = time.monotonic() + 10
        while len(self.workers()) > most and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertLessEqual(len(self.workers()), most)

    def test_many_unknown_lines_reach_the_first_wait_with_the_native_text(self):
        text = scene_text("twoballs") + "box 1 2 3 4 5 6 7 8 9\n" * UNKNOWN_LINES
        path = os.path.join(self.work, "boxes.scn")
        with open(path, "w") as f:
            f.write(text)
        native = native_run(self.work, path, "320x240", "q")
        first = self.render(text, "320x240")
        self.wait_for_wait(first + 1)
        self.assertEqual(self.js("return lumo16.stderr"), native.stderr)
        # The box shows the last lines and says how many it leaves out.
        shown = self.js("return document.getElementById('stderr').textContent")
        self.assertLessEqual(shown.count("\n"), 2001)
        self.assertTrue(shown.startswith(f"[{UNKNOWN_LINES - 2000} earlier lines not shown]\n"), shown[:80])
        self.assertTrue(shown.endswith("unknown type: b\n"))
        self.assert_same_picture(os.path.join(REFERENCES, "twoballs-320x240-1.png"), "the picture")
        self.figures.append(f"{UNKNOWN_LINES} unknown-type lines: first key wait after "
                            f"{self.js('return lumo16.firstWaitMs'):.0f} ms")
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_clicks_that_arrive_together_start_one_run(self):
        first = self.start_long_render()
        for _ in range(3):
            self.js("""const render = document.getElementById('render');
                       for (let i = 0; i < 3; ++i) render.click();""")
            self.wait_until("the new run under way", "return lumo16.state === 'rendering'")
            self.assertEqual(self.js("return lumo16.runsAlive"), 1)
            # The run, and one worker made ahead for the next Render.
            self.assert_workers_end(2)
        self.stop_and_quit(first)
        self.assertEqual(self.js("return lumo16.runsAlive"), 0)
        self.assertTrue(self.js("return lumo16.log.startsWith('starting lumo16\\n')"))
        time.sleep(0.3)  # time for a run that wrongly lived on to wait for a key
        self.assertEqual(self.js("return lumo16.waits"), first + 1)
        self.assert_workers_end(1)

    def test_a_real_double_click_on_render_starts_one_run(self):
        first = self.start_long_render()  # a run under way, as the double click finds one
        # Every run takes a worker: count the takings.
        self.js("""lumo16.runsStarted = 0;
                   const take = window.takeWorker;
                   window.takeWorker = function () { ++lumo16.runsStarted; return take(); };""")
        ActionChains(self.driver).double_click(self.driver.find_element(By.ID, "render")).perform()
        self.wait_until("the new run under way", "return lumo16.runsStarted > 0 && lumo16.state === 'rendering'")
        time.sleep(0.5)  # time for a second run to be asked for
        # Its mouse events (a click of detail 1, then of detail 2) are one Render.
        self.assertEqual(self.js("return lumo16.runsStarted"), 1)
        self.assertEqual(self.js("return lumo16.runsAlive"), 1)
        self.stop_and_quit(first)

    def test_browser_keys_keep_their_meaning_and_the_program_gets_its_own(self):
        self.driver.set_window_size(900, 500)  # a page to scroll
        try:
            first = self.render(scene_text("twoballs"), "320x240")
            self.wait_for_wait(first + 1)
            # Keys the program does not act on: none is taken from the browser.
            cases = [("Tab", {}), ("Tab", {"shiftKey": True}), ("PageDown", {}), (" ", {}), ("ArrowDown", {}),
                     ("End", {}), ("Enter", {}), ("F5", {}), ("D", {"shiftKey": True}), ("d", {"altKey": True}),
                     ("d", {"metaKey": True}), ("q", {"ctrlKey": True})]
            cases += [(k, {"ctrlKey": True}) for k in "rfcspad"]
            for key, modifiers in cases:
                with self.subTest(key=key, **modifiers):
                    taken = self.js("""const event = new KeyboardEvent('keydown',
                                           Object.assign({key: arguments[0], bubbles: true, cancelable: true},
                                                         arguments[1]));
                                       return !document.body.dispatchEvent(event);""", key, modifiers)
                    self.assertFalse(taken)
            self.assertEqual(self.js("return lumo16.state"), "waiting")
            # What the browser does with them.
            self.press_on("render", Keys.TAB)
            self.assertEqual(self.js("return document.activeElement.id"), "save")
            self.press_with(Keys.SHIFT, Keys.TAB)
            self.assertEqual(self.js("return document.activeElement.id"), "render")
            self.js("document.activeElement.blur(); window.scrollTo(0, 0)")
            self.press(Keys.PAGE_DOWN)
            self.wait_until("the page scrolled", "return window.scrollY > 0")
            self.press_on("share", Keys.ENTER)
            self.wait_until("a link made with Enter", "return lumo16.shareUrl !== null")
            # In a field d is text; on a button it is the program's.
            self.press_on("size", "d")
            self.assertEqual(self.js("return lumo16.state"), "waiting")
            self.press_on("share", "d")
            self.wait_for_wait(first + 2)
            self.assert_same_picture(os.path.join(REFERENCES, "twoballs-320x240-2.png"), "dithered")
            self.press("q")
            self.assertEqual(self.wait_for_end(), 0)
        finally:
            self.driver.set_window_size(1280, 900)

    def test_render_keeps_the_focus_where_it_was(self):
        self.render(scene_text("twoballs"), "320x200")  # a click, then Enter on the focused button
        self.wait_until("the first run's wait", "return lumo16.state === 'waiting'")
        waits = self.js("return lumo16.waits")
        self.press_on("render", Keys.ENTER)
        self.wait_for_wait(waits + 1)
        self.assertEqual(self.js("return document.activeElement.id"), "render")
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_the_status_says_what_is_going_on(self):
        status = "return document.getElementById('status').textContent"
        self.wait_until("the idle status", "return lumo16.state === 'idle'")
        self.assertIn("press Render", self.js(status))
        first = self.start_long_render()
        self.assertRegex(self.js(status), r"^Rendering pass [1-8] of 8 at 320x240\. Esc stops it\.$")
        self.press_on("render", Keys.ESCAPE)
        self.wait_for_wait(first + 1)
        self.assertEqual(self.js("return lumo16.state"), "waiting")
        self.assertRegex(self.js(status), r"^Stopped by Escape in pass [1-8] of 8\. d dithers what is there")
        self.press("d")
        self.wait_for_wait(first + 2)
        self.assertEqual(self.js(status), "Dithered. d dithers again, q or Esc quits.")
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)
        self.assertEqual(self.js("return lumo16.state"), "ended")
        self.assertEqual(self.js(status), "Ended with status 0. The last picture stays on view.")
        second = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(second + 1)
        self.assertEqual(self.js(status), "Done. d dithers the picture, q or Esc quits.")
        self.press("q")
        self.wait_for_end()

    def test_a_phone_shows_the_picture_and_has_buttons_for_the_keys(self):
        self.cdp("Emulation.setDeviceMetricsOverride", width=375, height=667, deviceScaleFactor=2, mobile=True)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True)
        try:
            self.setUp()
            first = self.render(scene_text("twoballs"), "320x240")
            self.wait_for_wait(first + 1)
            box = self.js("const r = document.getElementById('screen').getBoundingClientRect();"
                          "return [r.top, r.bottom, window.innerHeight]")
            self.assertGreaterEqual(box[0], 0)
            self.assertLessEqual(box[1], box[2] + 1)
            self.driver.find_element(By.ID, "key-d").click()
            self.wait_for_wait(first + 2)
            self.assert_same_picture(os.path.join(REFERENCES, "twoballs-320x240-2.png"), "dithered by the button")
            if page_harness.SCREENSHOTS:
                self.driver.save_screenshot(os.path.join(page_harness.SCREENSHOTS, "page-375x667.png"))
            self.driver.find_element(By.ID, "key-q").click()
            self.assertEqual(self.wait_for_end(), 0)
            self.assertFalse(self.js("return document.getElementById('key-d').disabled === false"))
        finally:
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)

    def test_the_picture_is_scaled_by_whole_device_pixels_at_4_to_3(self):
        for width, height, ratio in ((1920, 1080, 1), (1280, 900, 1), (1366, 768, 1.5), (375, 667, 2),
                                     (1024, 768, 2)):
            with self.subTest(width=width, ratio=ratio):
                self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                         deviceScaleFactor=ratio, mobile=False)
                # Two frames: the page refits the picture once a frame.
                self.driver.execute_async_script(
                    "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
                left, w, h, top = self.js("const r = document.getElementById('screen').getBoundingClientRect();"
                                          "return [r.left, r.width, r.height, r.top]")
                columns = w * ratio
                # Layout keeps 1/64 of a CSS pixel: within that of whole device pixels.
                self.assertAlmostEqual(columns, 320 * round(columns / 320), delta=0.05)
                self.assertGreaterEqual(round(columns / 320), 1)
                self.assertAlmostEqual(left * ratio, round(left * ratio), delta=0.05)
                self.assertAlmostEqual(h / w, 0.75, places=2)
                self.assertAlmostEqual(top * ratio, round(top * ratio), delta=0.05)
        self.cdp("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)
        first = self.render(scene_text("mirrors"), "320x200")
        self.wait_for_wait(first + 1)
        if page_harness.SCREENSHOTS:
            self.driver.save_screenshot(os.path.join(page_harness.SCREENSHOTS, "page-1920x1080.png"))
        self.press("q")
        self.wait_for_end()

    def test_the_picture_fits_its_room_at_every_viewport(self):
        # Rooms from 1.5 to 2 picture widths, where a factor rounded up would overflow.
        for width in (520, 560, 600, 640, 680, 1000, 1400):
            for ratio in (1, 1.5):
                with self.subTest(width=width, ratio=ratio):
                    self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=900,
                             deviceScaleFactor=ratio, mobile=False)
                    self.driver.execute_async_script(
                        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
                    canvas, room = self.js(
                        "return ['screen-area', 'screen'].map((id) => document.getElementById(id))"
                        ".reverse().map((e) => { const r = e.getBoundingClientRect();"
                        " return [r.left, r.top, r.right, r.bottom]; })")
                    slack = 1 / 64  # what layout keeps of a CSS pixel
                    self.assertGreaterEqual(canvas[0], room[0] - slack, (canvas, room))
                    self.assertLessEqual(canvas[2], room[2] + slack, (canvas, room))
                    self.assertGreater(canvas[2] - canvas[0], (room[2] - room[0]) / 2 - 1, (canvas, room))
        self.cdp("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)

    def close_tab(self, tab, back_to):
        try:
            self.driver.switch_to.window(tab)
            self.driver.close()
        except Exception:
            pass  # a crashed tab may be gone already
        self.driver.switch_to.window(back_to)

    def test_on_a_short_screen_the_picture_its_keys_and_status_fit(self):
        # Phones held sideways and a wide low window.
        for width, height, ratio in ((667, 375, 2), (844, 390, 3), (1280, 500, 1), (1024, 600, 1)):
            with self.subTest(width=width, height=height):
                self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                         deviceScaleFactor=ratio, mobile=False)
                first = self.render(scene_text("twoballs"), "320x200")
                self.wait_for_wait(first + 1)
                self.driver.execute_async_script(
                    "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
                for element in ("screen", "key-d", "key-esc", "status"):
                    top, bottom = self.js("const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                                          "return [r.top, r.bottom]", element)
                    self.assertGreaterEqual(top, 0, element)
                    self.assertLessEqual(bottom, height, element)
                self.press("q")
                self.wait_for_end()
        self.cdp("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)

    def test_a_size_chosen_alone_survives_a_crashed_tab(self):
        self.driver.get("about:blank")  # this tab's page keeps its scene as it goes
        first_tab = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.driver.get(self.url)
        self.wait_until("the page", "return typeof window.lumo16 === 'object' && lumo16.state === 'idle'")
        Select(self.driver.find_element(By.ID, "size")).select_by_value("320x200")
        editor = self.driver.find_element(By.ID, "scene")
        editor.send_keys(Keys.CONTROL, Keys.END)
        editor.send_keys("# mine\n")
        # Edits are kept a moment after the last key.
        self.wait_until("the edits kept", "return (localStorage.getItem('lumo16.scene') || '').includes('# mine')")
        try:
            self.cdp("Page.crash")  # no pagehide, no unload: only what was stored already is kept
        except Exception:
            pass  # the tab is gone under the command
        crashed = self.driver.current_window_handle
        self.driver.switch_to.window(first_tab)
        self.addCleanup(self.close_tab, crashed, first_tab)
        self.driver.get(self.url)
        self.wait_until("the page", "return typeof window.lumo16 === 'object' && lumo16.state === 'idle'")
        self.assertEqual(self.js("return document.getElementById('size').value"), "320x200")
        self.assertEqual(self.js("return document.getElementById('scene').value"), scene_text("twoballs") + "# mine\n")

    def test_the_scene_is_kept_named_and_not_lost_to_an_example(self):
        picker_says = "const p = document.getElementById('example'); return p.options[p.selectedIndex].text"
        editor_text = "return document.getElementById('scene').value"
        self.assertEqual(self.js(picker_says), "twoballs")
        editor = self.driver.find_element(By.ID, "scene")
        editor.send_keys(Keys.CONTROL, Keys.END)
        editor.send_keys("# mine\n")
        Select(self.driver.find_element(By.ID, "size")).select_by_value("320x200")
        edited = scene_text("twoballs") + "# mine\n"
        self.assertEqual(self.js(editor_text), edited)
        self.assertEqual(self.js(picker_says), "twoballs (edited)")
        self.driver.refresh()
        self.wait_until("the page", "return lumo16.state === 'idle'")
        self.assertEqual(self.js(editor_text), edited)
        self.assertEqual(self.js("return document.getElementById('size').value"), "320x200")
        self.assertEqual(self.js(picker_says), "twoballs (edited)")
        # An example takes the edits' place, and they are one click away.
        Select(self.driver.find_element(By.ID, "example")).select_by_value("shadows")
        self.assertEqual(self.js(editor_text), scene_text("shadows"))
        self.assertTrue(self.driver.find_element(By.ID, "restore").is_displayed())
        self.driver.find_element(By.ID, "restore").click()
        self.assertEqual(self.js(editor_text), edited)
        self.assertEqual(self.js(picker_says), "twoballs (edited)")
        # An unedited example gives way without asking.
        Select(self.driver.find_element(By.ID, "example")).select_by_value("colours")
        Select(self.driver.find_element(By.ID, "example")).select_by_value("mirrors")
        self.assertFalse(self.driver.find_element(By.ID, "restore").is_displayed())
        self.driver.find_element(By.ID, "file").send_keys(os.path.join(SCENES, "shadows.scn"))
        self.wait_until("the file in the editor", "return document.getElementById('scene').value === arguments[0]",
                        scene_text("shadows"))
        self.assertEqual(self.js(picker_says), "shadows.scn (opened file)")
        # A file dropped on the page.
        self.js("""const data = new DataTransfer();
                   data.items.add(new File([arguments[0]], 'dropped.scn', {type: 'text/plain'}));
                   for (const type of ['dragover', 'drop']) {
                     document.body.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true,
                                                                      cancelable: true}));
                   }""", scene_text("colours"))
        self.wait_until("the dropped file in the editor",
                        "return document.getElementById('scene').value === arguments[0]", scene_text("colours"))
        self.assertEqual(self.js(picker_says), "dropped.scn (opened file)")

    def test_a_shared_link_opens_the_same_scene_and_size(self):
        for text, size in ((scene_text("mirrors") + "# ünïcode ✓\n", "320x200"), (long_scene(), "320x240")):
            with self.subTest(size=size):
                self.render(text, size)
                self.driver.find_element(By.ID, "share").click()
                self.wait_until("the link", "return lumo16.shareUrl !== null")
                link = self.js("return lumo16.shareUrl")
                self.assertEqual(self.js("return location.href"), link)
                if len(text) > 10000:
                    self.assertLess(len(link), len(text) / 4, "a long scene is compressed")
                self.forget_kept_scene()
                self.driver.get(link)
                self.wait_until("the shared scene", "return document.getElementById('scene').value === arguments[0]",
                                text)
                self.assertEqual(self.js("return document.getElementById('size').value"), size)
        # A damaged link leaves the kept scene, says so and goes from the address bar.
        self.render(scene_text("mirrors"), "320x240")
        self.driver.find_element(By.ID, "share").click()
        self.wait_until("the link", "return lumo16.shareUrl !== null")
        good = self.js("return lumo16.shareUrl")
        fragment = good.split("#", 1)[1]
        text_link = "size=320x240&bytes=%d&text=%s" % (len(scene_text("shadows")), base64.urlsafe_b64encode(
            scene_text("shadows").encode()).decode().rstrip("="))
        for damaged in (fragment[:-6], fragment[:len(fragment) // 2], "size=320x200&deflate=!!!", text_link[:-4],
                        "size=320x200&defl"):
            with self.subTest(damaged=damaged[:40]):
                self.forget_kept_scene()
                self.driver.get(self.url + "#" + damaged)
                self.wait_until("the page", "return lumo16.state === 'idle'")
                self.assertEqual(self.js("return document.getElementById('scene').value"), scene_text("twoballs"))
                note = self.driver.find_element(By.ID, "scene-note")
                self.assertTrue(note.is_displayed())
                self.assertIn("link is damaged", note.text)
                self.assertEqual(self.js("return location.hash"), "")
        # The whole text link opens, and the note goes.
        self.driver.get(self.url + "#" + text_link)
        self.wait_until("the shared scene", "return document.getElementById('scene').value === arguments[0]",
                        scene_text("shadows"))
        self.assertFalse(self.driver.find_element(By.ID, "scene-note").is_displayed())
        # A link's size that the program does not offer leaves the size as it was.
        self.driver.get(self.url + "#size=640x480&text=bCAxIDIgMwo")  # "l 1 2 3\n"
        self.wait_until("the shared scene", "return document.getElementById('scene').value === 'l 1 2 3\\n'")
        self.assertEqual(self.js("return document.getElementById('size').value"), "320x240")

    def put_in_editor(self, text):
        self.js("""const editor = document.getElementById('scene');
                   editor.value = arguments[0];
                   editor.dispatchEvent(new Event('input'));""", text)

    def test_a_scene_larger_than_local_storage_is_kept_all_the_same(self):
        text = large_scene(100000)
        self.assertGreater(len(text), 6_000_000)
        self.put_in_editor(text)
        # Kept a moment after the last change, as a person pauses.
        self.wait_until("the scene kept", "return (localStorage.getItem('lumo16.scene') || '').includes('inDatabase')")
        self.driver.get("about:blank")
        self.driver.get(self.url)
        self.wait_until("the page", "return lumo16.state === 'idle'")
        self.assertTrue(self.js("return document.getElementById('scene').value === arguments[0]", text))
        self.assertFalse(self.driver.find_element(By.ID, "scene-note").is_displayed())

    def test_a_scene_too_large_to_share_says_so(self):
        text = large_scene(60000, seed=7)
        self.put_in_editor(text)
        self.js("lumo16.copied = null; navigator.clipboard.writeText = (t) => { lumo16.copied = t; return Promise.resolve(); }")
        self.driver.find_element(By.ID, "share").click()
        note = self.driver.find_element(By.ID, "share-too-large")
        self.wait_until("the verdict", "return !document.getElementById('share-too-large').hidden")
        self.assertIn("too large to share as a link", note.text)
        self.assertIsNone(self.js("return lumo16.shareUrl"))
        self.assertIsNone(self.js("return lumo16.copied"))
        self.assertFalse(self.driver.find_element(By.ID, "share-note").is_displayed())
        self.assertEqual(self.js("return location.hash"), "")
        # A scene that fits is shared again, and the note goes.
        self.put_in_editor(scene_text("twoballs"))
        self.driver.find_element(By.ID, "share").click()
        self.wait_until("the link", "return lumo16.shareUrl !== null && lumo16.copied !== null")
        self.assertFalse(note.is_displayed())

    def test_save_png_saves_the_picture_as_shown(self):
        downloads = tempfile.mkdtemp(prefix="lumo16-downloads-")
        self.addCleanup(shutil.rmtree, downloads, ignore_errors=True)
        self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        first = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(first + 1)
        self.driver.find_element(By.ID, "save").click()
        saved = os.path.join(downloads, "lumo16.png")
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(saved) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(os.listdir(downloads), ["lumo16.png"])
        time.sleep(0.2)  # the download's last bytes
        self.assertEqual(differing_pixels(read_png(saved), read_png(os.path.join(REFERENCES, "twoballs-320x200-1.png"))),
                         0)
        self.press("q")
        self.wait_for_end()

    def test_the_keys_the_program_takes_are_the_browsers_no_more(self):
        # Seen after the page's own listener: whether it kept the browser from acting on the key.
        self.js("""lumo16.keysSeen = [];
                   window.addEventListener('keydown', (e) => lumo16.keysSeen.push([e.key, e.defaultPrevented]));""")
        first = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(first + 1)
        self.press("x")
        self.press("d")
        self.wait_for_wait(first + 2)
        self.press("q")
        self.wait_for_end()
        self.press("d")  # no run: the browser's again
        self.assertEqual(self.js("return lumo16.keysSeen"), [["x", False], ["d", True], ["q", True], ["d", False]])

    def test_the_picture_grows_between_the_programs_looks_at_the_keyboard(self):
        # At 320x200 a pass is one block: the program looks for a key once a pass.
        self.js(page_harness.COUNT_DRAWS)
        first = self.render(long_scene(), "320x200")
        self.wait_until("the render under way", "return lumo16.state === 'rendering'")
        time.sleep(3)
        draws = self.js("return " + page_harness.DRAWS_WHILE_RENDERING)
        self.stop_and_quit(first)
        passes = page_harness.draws_by_pass(draws)
        # Many pictures in a pass, not the one at its end.
        self.assertGreater(max(passes.values()), 3, passes)
        per_second = page_harness.repaints_a_second(draws)
        self.figures.append(f"repaints a second during a render at 320x200: median {statistics.median(per_second)}"
                            f" ({per_second})")

    def test_opening_the_same_file_again_reads_it_anew(self):
        folder = tempfile.mkdtemp(prefix="lumo16-files-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, "mine.scn")
        for text in (scene_text("mirrors"), scene_text("mirrors") + "# edited since\n"):
            with open(path, "w") as f:
                f.write(text)
            self.driver.find_element(By.ID, "file").send_keys(path)
            self.wait_until("the file in the editor", "return document.getElementById('scene').value === arguments[0]",
                            text)

    def test_the_file_button_passes_the_programs_keys_like_other_buttons(self):
        first = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(first + 1)
        self.press_on("file", "d")
        self.wait_for_wait(first + 2)
        self.press_on("file", Keys.ESCAPE)
        self.assertEqual(self.wait_for_end(), 0)

    def test_the_on_screen_q_gives_its_focus_to_render(self):
        first = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(first + 1)
        self.press_on("key-q", Keys.ENTER)
        self.assertEqual(self.wait_for_end(), 0)
        self.wait_until("the focus on Render", "return document.activeElement.id === 'render'")
        self.press(Keys.TAB)
        self.assertEqual(self.js("return document.activeElement.id"), "save")

    def test_the_text_boxes_have_roles_that_take_their_names(self):
        root = self.cdp("DOM.getDocument")["root"]["nodeId"]
        for box, name in (("stderr", "Standard error"), ("log", "logfile.log")):
            with self.subTest(box=box):
                node = self.cdp("DOM.querySelector", nodeId=root, selector="#" + box)["nodeId"]
                (found,) = [n for n in self.cdp("Accessibility.getPartialAXTree", nodeId=node,
                                                fetchRelatives=False)["nodes"] if not n.get("ignored")]
                self.assertEqual(found["name"]["value"], name)
                # ARIA lets a generic element have no name; a region has one.
                self.assertEqual(found["role"]["value"], "region")

    def test_render_pressed_while_the_program_loads_starts_when_it_is_ready(self):
        QuietHandler.slow["/lumo16.wasm"] = 2
        self.addCleanup(QuietHandler.slow.clear)
        self.cdp("Network.enable")
        self.cdp("Network.setCacheDisabled", cacheDisabled=True)  # each load over the slow network
        self.addCleanup(self.cdp, "Network.setCacheDisabled", cacheDisabled=False)
        self.driver.get("about:blank")
        self.driver.get(self.url)
        self.wait_until("the page", "return typeof window.lumo16 === 'object'")
        self.assertEqual(self.js("return lumo16.state"), "loading")
        self.driver.find_element(By.ID, "render").click()
        self.assertIn("starts as soon as it is ready", self.driver.find_element(By.ID, "status").text)
        self.wait_for_wait(1)  # a fresh page: its first wait
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_opened_from_a_folder_the_page_says_how_to_serve_it(self):
        self.driver.get("file://" + os.path.join(page_harness.PAGE_DIR, "index.html"))
        self.wait_until("the page's verdict", "return document.getElementById('status').textContent.includes('did not load')")
        self.assertIn("must be served over HTTP", self.driver.find_element(By.ID, "status").text)
        self.assertFalse(self.driver.find_element(By.ID, "render").is_enabled())

    def test_a_new_render_takes_the_ended_mark_away(self):
        for _ in range(2):
            first = self.render(scene_text("twoballs"), "320x200")
            self.assertFalse(self.js("return document.querySelector('.monitor.ended') !== null"))
            self.wait_for_wait(first + 1)
            self.press("q")
            self.wait_for_end()
            self.assertTrue(self.js("return document.querySelector('.monitor.ended') !== null"))

    def test_a_screen_reader_finds_names_roles_and_a_live_status(self):
        screen = self.driver.find_element(By.ID, "screen")
        self.assertEqual(screen.get_attribute("role"), "img")
        self.assertTrue(screen.get_attribute("aria-label"))
        status = self.driver.find_element(By.ID, "status")
        self.assertEqual((status.get_attribute("role"), status.get_attribute("aria-live")), ("status", "polite"))
        for box, heading in (("stderr", "Standard error"), ("log", "logfile.log")):
            self.assertEqual(self.js("const id = document.getElementById(arguments[0]).getAttribute('aria-labelledby');"
                                     "return document.getElementById(id).textContent", box), heading)
        # Every file the page asks for is there, its icon too.
        first = self.render(scene_text("twoballs"), "320x200")
        self.wait_for_wait(first + 1)
        self.press("q")
        self.wait_for_end()
        icon = self.js("return document.querySelector('link[rel=icon]').href")
        self.assertTrue(self.js("return fetch(arguments[0]).then((r) => r.ok)", icon))
        self.assertEqual(QuietHandler.failed, [])

    def test_the_page_names_its_version_and_links_to_its_licence(self):
        with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
            version = re.search(r"project\(lumo16 VERSION (\S+) ", f.read()).group(1)
        footer = self.driver.find_element(By.TAG_NAME, "footer").text
        self.assertIn(f"lumo16 {version}", footer)
        self.assertIn("MIT licence", footer)
        link = self.driver.find_element(By.LINK_TEXT, "MIT licence").get_attribute("href")
        served = self.js("return fetch(arguments[0]).then((r) => r.ok ? r.text() : null)", link)
        with open(os.path.join(ROOT, "LICENSE")) as f:
            self.assertEqual(served, f.read())

    def test_the_page_answers_while_the_program_works(self):
        # Measured only while the program renders: a second and a half of
        # frames, timers and keys.
        first = self.start_long_render()
        measured = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const frames = [], timers = [], inputs = [];
            const busy = () => lumo16.state === 'rendering';
            let last = performance.now();
            const frame = (t) => {
              if (!busy()) return;
              frames.push(t - last);
              last = t;
              if (frames.length < arguments[0]) requestAnimationFrame(frame);
            };
            requestAnimationFrame((t) => { last = t; requestAnimationFrame(frame); });
            const timer = () => {
              const asked = performance.now();
              setTimeout(() => {
                if (!busy()) return;
                timers.push(performance.now() - asked - 10);
                if (timers.length < arguments[0]) timer();
              }, 10);
            };
            timer();
            document.addEventListener('keydown', (e) => { if (busy()) inputs.push(performance.now() - e.timeStamp); });
            window.lumo16Measured = () => ({frames, timers, inputs});
            setTimeout(() => done(true), 0);""", MEASURED_FRAMES)
        self.assertTrue(measured)
        for _ in range(MEASURED_KEYS):
            self.press(Keys.SHIFT)
            time.sleep(0.05)
        self.wait_until("the frames measured, or the render over",
                        "return window.lumo16Measured().frames.length >= arguments[0] || lumo16.state !== 'rendering'",
                        MEASURED_FRAMES)
        m = self.js("return window.lumo16Measured()")
        frames, timers, inputs = m["frames"], m["timers"], m["inputs"]
        self.assertGreaterEqual(len(frames), 30, "a render long enough to measure")
        self.assertGreater(len(inputs), 0)
        self.figures.append("during a long render: repaint every %.1f ms (median), %.1f ms (p90); a 10 ms timer "
                            "late by %.1f ms (median), %.1f (p90); keys handled %.1f ms (median), %.1f (max) "
                            "after they came" % (statistics.median(frames), percentile(frames, 0.9),
                                                 statistics.median(timers), percentile(timers, 0.9),
                                                 statistics.median(inputs), max(inputs)))
        # Far from the budget (a frame), far beyond a page that runs the program itself.
        self.assertLess(statistics.median(frames), 40)
        self.assertLess(statistics.median(timers), 40)
        self.assertLess(max(inputs), 100)
        if self.js("return lumo16.state") == "rendering":
            self.press_on("render", Keys.ESCAPE)
        self.wait_for_wait(first + 1)
        self.press("q")
        self.wait_for_end()

    def test_many_renders_in_a_row_leave_nothing_behind(self):
        # The renders are driven from inside the page, as a user's clicks and
        # keys come: the driver's own script calls would leave objects of
        # their own in the page's heap.
        self.driver.set_script_timeout(TIMEOUT)
        heaps = {}
        done = 0
        for n in (10, RENDERS_IN_A_ROW // 2, RENDERS_IN_A_ROW):
            heaps[n] = self.driver.execute_async_script(RENDERS_IN_THE_PAGE, n - done)
            done = n
        self.assertEqual(self.js("return lumo16.exitStatus"), 0)
        self.assert_workers_end(1)
        self.figures.append(f"{RENDERS_IN_A_ROW} renders in a row: the page's heap after "
                            + ", ".join(f"{n}: {h / 2**20:.2f} MiB" for n, h in heaps.items())
                            + f"; workers left: {len(self.workers())} (the one made ahead)")
        # Nothing kept per run (a run's own memory is its worker's, gone with
        # it): the heap stays within the collector's noise of where it was.
        self.assertLess(heaps[RENDERS_IN_A_ROW], heaps[10] + 2**20)
