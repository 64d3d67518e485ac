"""The web page in a real headless Chromium, served from 127.0.0.1 by the
test itself: the pictures, keys, messages and exit statuses of the native
program.

    python3 web_test.py PAGE_DIR LUMO16 [SCREENSHOT]

PAGE_DIR is the built page (build/web), LUMO16 the host build, for the
pictures and messages to compare with; SCREENSHOT, when given, is where a
picture of the page is saved.
"""
import base64
import functools
import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from pngread import decode_png, differing_pixels, read_png  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.remote.file_detector import UselessFileDetector  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "scenes")
REFERENCES = os.path.join(ROOT, "tests", "e2e", "reference")
SIZES = ("320x240", "320x200")
PAGE_DIR = None
LUMO16 = None
SCREENSHOT = None
TIMEOUT = 120
# A browser that reaches for the network finds it closed here.
QUIET_CHROMIUM = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--window-size=1280,900"]


def scene_text(name):
    with open(os.path.join(SCENES, name + ".scn")) as f:
        return f.read()


def native_run(work, scene_path, size, keys, **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMO16_")}
    env.update(LUMO16_DISPLAY="none", LUMO16_KEYS=keys, LUMO16_SCREENSHOT="shot", **extra)
    return subprocess.run([LUMO16, "-s", size, "-i", scene_path], cwd=work, env=env,
                          capture_output=True, text=True, timeout=TIMEOUT)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process):
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            if time.monotonic() > deadline or process.poll() is not None:
                raise
            time.sleep(0.05)


def start_chromium():
    """Chromium and a ChromeDriver of our own, talking over 127.0.0.1 (a bare
    system may have no /etc/hosts, and then no localhost). Returns the
    driver and the processes to end."""
    profile = tempfile.mkdtemp(prefix="lumo16-chromium-")
    debug_port, driver_port = free_port(), free_port()
    binary = shutil.which("chromium") or shutil.which("chromium-browser")
    command = [binary] + QUIET_CHROMIUM + [f"--user-data-dir={profile}", f"--remote-debugging-port={debug_port}"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium will not start as root without it
    processes = [subprocess.Popen(command + ["about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        wait_for_port(debug_port, processes[0])
        processes.insert(0, subprocess.Popen([shutil.which("chromedriver"), f"--port={driver_port}"],
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for_port(driver_port, processes[0])
        options = webdriver.ChromeOptions()
        options.debugger_address = f"127.0.0.1:{debug_port}"
        driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{driver_port}", options=options)
    except Exception:
        end_processes(processes)
        raise
    driver.file_detector = UselessFileDetector()  # the browser runs here: a path needs no upload
    return driver, (profile, processes)


def end_processes(processes):
    for process in processes:
        process.terminate()
        process.wait()


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(PAGE_DIR)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.driver, (cls.profile, cls.processes) = start_chromium()
        cls.work = tempfile.mkdtemp(prefix="lumo16-web-")
        cls.timings = []

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        end_processes(cls.processes)
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.work, ignore_errors=True)
        total = sum(os.path.getsize(os.path.join(PAGE_DIR, n)) for n in os.listdir(PAGE_DIR))
        print(f"\nthe page's files: {total / 1024:.0f} KiB in all")
        if cls.timings:
            print("\nfrom Render to the first key wait (ms): scene, size, Chromium, native one thread")
            for row in cls.timings:
                print("  %-10s %s %8.1f %8.1f  (%.2fx)" % (row + (row[2] / row[3],)))

    def setUp(self):
        self.driver.get(self.url)
        self.wait_until("the page", "return typeof window.lumo16 === 'object' && typeof createLumo16 === 'function'")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_until(self, what, script, *args):
        try:
            WebDriverWait(self.driver, TIMEOUT, poll_frequency=0.01).until(lambda d: d.execute_script(script, *args))
        except Exception:
            self.fail(f"waited in vain for {what}; stderr: {self.js('return lumo16.stderr')!r}")

    def render(self, text, size, keys=""):
        self.js("""document.getElementById('scene').value = arguments[0];
                   document.getElementById('size').value = arguments[1];
                   lumo16.keyScript = arguments[2];""", text, size, keys)
        waits = self.js("return lumo16.waits")
        self.driver.find_element(By.ID, "render").click()
        return waits

    def wait_for_wait(self, n):
        self.wait_until(f"key wait {n}", "return lumo16.waits >= arguments[0] || lumo16.exitStatus !== null", n)
        self.assertEqual(self.js("return lumo16.waits"), n, self.js("return lumo16.stderr"))

    def wait_for_end(self):
        self.wait_until("the end of the run", "return lumo16.exitStatus !== null")
        return self.js("return lumo16.exitStatus")

    def press(self, keys):
        ActionChains(self.driver).send_keys(keys).perform()

    def picture(self):
        url = self.js("return document.getElementById('screen').toDataURL('image/png')")
        return decode_png(base64.b64decode(url.split(",", 1)[1]))

    def assert_same_picture(self, reference_path, what):
        self.assertEqual(differing_pixels(self.picture(), read_png(reference_path)), 0, what)

    def test_render_dither_dither_quit_equal_the_native_screens(self):
        for name in sorted(n[:-4] for n in os.listdir(SCENES) if n.endswith(".scn")):
            for size in SIZES:
                with self.subTest(scene=name, size=size):
                    first = self.render(scene_text(name), size)
                    for n in (1, 2, 3):
                        self.wait_for_wait(first + n)
                        self.assert_same_picture(os.path.join(REFERENCES, f"{name}-{size}-{n}.png"),
                                                 f"{name} {size} picture {n}")
                        self.press("d" if n < 3 else "q")
                    self.assertEqual(self.wait_for_end(), 0)
                    # The last picture stays, marked as ended.
                    self.assert_same_picture(os.path.join(REFERENCES, f"{name}-{size}-3.png"), "after q")
                    self.assertTrue(self.js("return document.querySelector('.monitor.ended') !== null"))
                    self.assertEqual(self.js("return lumo16.stderr"), "")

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
        text = scene_text("two-balls") + "x 1 2 3 4 5 6 7 8 9\n"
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
        first = self.render(scene_text("two-balls"), "320x240")
        self.wait_for_wait(first + 1)
        editor = self.driver.find_element(By.ID, "scene")
        editor.click()
        editor.send_keys("dq")
        time.sleep(0.3)  # time for a key that wrongly went through to act
        self.assertIsNone(self.js("return lumo16.exitStatus"))
        self.assertEqual(self.js("return lumo16.waits"), first + 1)
        self.assert_same_picture(os.path.join(REFERENCES, "two-balls-320x240-1.png"), "not dithered")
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
        third = self.render(scene_text("two-balls"), "320x200")
        self.wait_for_wait(third + 1)
        self.assert_same_picture(os.path.join(REFERENCES, "two-balls-320x200-1.png"), "the run after the end")
        if SCREENSHOT:
            self.driver.save_screenshot(SCREENSHOT)
        self.press("q")
        self.assertEqual(self.wait_for_end(), 0)

    def test_time_to_the_first_key_wait(self):
        # A figure for the record, not a test of speed: printed at the end.
        for name in ("two-balls", "shadows"):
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
    PAGE_DIR = os.path.abspath(sys.argv[1])
    LUMO16 = os.path.abspath(sys.argv[2])
    SCREENSHOT = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    unittest.main(argv=[sys.argv[0], "-v"])
