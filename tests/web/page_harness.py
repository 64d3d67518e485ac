# SPDX-License-Identifier: MIT
"""What the Chromium tests of the page share: the page served from
127.0.0.1 by the test itself, Chromium with a ChromeDriver of its own, the
native program for the pictures and messages to compare with, and a test
case with the steps a user takes."""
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
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "scenes")
REFERENCES = os.path.join(ROOT, "tests", "e2e", "reference")
SIZES = ("320x240", "320x200")
TIMEOUT = 120
# A browser that reaches for the network finds it closed here.
QUIET_CHROMIUM = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--window-size=1280,900", "--js-flags=--expose-gc", "--enable-precise-memory-info",
                  # A page left for the next test would keep its workers alive in the
                  # back-forward cache, and the next test would count them.
                  "--disable-features=BackForwardCache"]


# Counts the pictures put on the canvas, each with the status line of its
# moment (an expression, for either browser's driver).
COUNT_DRAWS = """(() => { lumo16.draws = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    lumo16.draws.push([performance.now(), document.getElementById('status').textContent]);
    return put.apply(this, args);
  }; })()"""
DRAWS_WHILE_RENDERING = "lumo16.draws.filter(([, status]) => status.startsWith('Rendering pass'))"


def draws_by_pass(draws):
    """{status line: pictures drawn under it}, so per pass of the render."""
    passes = {}
    for _, status in draws:
        passes[status] = passes.get(status, 0) + 1
    return passes


def repaints_a_second(draws):
    seconds = [int((at - draws[0][0]) / 1000) for at, _ in draws]
    return [seconds.count(s) for s in range(max(1, seconds[-1]))]


def check_every_example(case, after_quit=lambda: None):
    """Render, d, d and q on every example at both sizes: the native
    program's pictures at each wait, and the last one after q. `case`
    has render, wait_for_wait, assert_same_picture, press, wait_for_end."""
    for name in sorted(n[:-4] for n in os.listdir(SCENES) if n.endswith(".scn")):
        for size in SIZES:
            with case.subTest(scene=name, size=size):
                first = case.render(scene_text(name), size)
                for n in (1, 2, 3):
                    case.wait_for_wait(first + n)
                    case.assert_same_picture(os.path.join(REFERENCES, f"{name}-{size}-{n}.png"),
                                             f"{name} {size} picture {n}")
                    case.press("d" if n < 3 else "q")
                case.assertEqual(case.wait_for_end(), 0)
                case.assert_same_picture(os.path.join(REFERENCES, f"{name}-{size}-3.png"), "after q")
                after_quit()


def scene_text(name):
    with open(os.path.join(SCENES, name + ".scn")) as f:
        return f.read()


def native_run(work, scene_path, size, keys, **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMO16_")}
    env.update(LUMO16_DISPLAY="none", LUMO16_KEYS=keys, LUMO16_SCREENSHOT="shot", **extra)
    return subprocess.run([LUMO16, "-s", size, "-i", scene_path], cwd=work, env=env,
                          capture_output=True, text=True, timeout=TIMEOUT)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Logs nothing; keeps the requests the page made that failed. A test
    makes the network slow for the paths in `slow` (seconds before the
    answer)."""
    failed = []
    slow = {}

    def do_GET(self):
        time.sleep(QuietHandler.slow.get(self.path.split("?")[0], 0))
        super().do_GET()

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        if isinstance(code, int) and code >= 400 or str(code).startswith(("4", "5")):
            QuietHandler.failed.append((self.path, int(code)))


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
        driver.command_executor._commands["executeCdpCommand"] = ("POST", "/session/$sessionId/goog/cdp/execute")
    except Exception:
        end_processes(processes)
        raise
    driver.file_detector = UselessFileDetector()  # the browser runs here: a path needs no upload
    return driver, (profile, processes)


def end_processes(processes):
    for process in processes:
        process.terminate()
        process.wait()


# Set by the test program before the tests run: the built page, the host
# build, and where pictures of the page go (or None).
PAGE_DIR = None
LUMO16 = None
SCREENSHOTS = None


class PageCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(PAGE_DIR)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.driver, (cls.profile, cls.processes) = start_chromium()
        cls.work = tempfile.mkdtemp(prefix="lumo16-web-")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        end_processes(cls.processes)
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        # Every test starts from a page that has kept nothing.
        self.forget_kept_scene()
        self.driver.get(self.url)
        self.wait_until("the page", "return typeof window.lumo16 === 'object' && lumo16.state === 'idle'")

    def forget_kept_scene(self):
        # Away from the page first: leaving it keeps its scene.
        self.driver.get("about:blank")
        self.cdp("Storage.clearDataForOrigin", origin=self.url.rstrip("/"), storageTypes="local_storage")

    def cdp(self, command, **arguments):
        """A DevTools command: device metrics, the browser's targets."""
        return self.driver.execute("executeCdpCommand", {"cmd": command, "params": arguments})["value"]

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_until(self, what, script, *args):
        try:
            WebDriverWait(self.driver, TIMEOUT, poll_frequency=0.01).until(lambda d: d.execute_script(script, *args))
        except Exception:
            self.fail(f"waited in vain for {what}; stderr: {self.js('return lumo16.stderr')!r}")

    def render(self, text, size, keys=""):
        self.js("""const editor = document.getElementById('scene');
                   editor.value = arguments[0];
                   editor.dispatchEvent(new Event('input'));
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


    def press_with(self, modifier, key):
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def press_on(self, element_id, keys):
        """Keys typed with the focus on an element, as a user tabs to it."""
        self.js("document.getElementById(arguments[0]).focus()", element_id)
        self.press(keys)


def long_scene():
    """A scene that takes the page seconds to render: a box of mirrors full
    of small spheres under sixteen lights."""
    lines = ["camera 0 2 -9  45  0 1 0"]
    lines += [f"light {-4 + i * 0.5:.2f} {3.5 + 0.1 * (i % 4):.1f} {-5 + i % 3 * 3}" for i in range(16)]
    for i in range(30):
        for j in range(30):
            for k in range(3):
                lines.append(f"sphere {-5 + i * 0.35:.2f} {0.3 + k * 1.2:.2f} {-1 + j * 0.35:.2f}  0.15  "
                             f"{0.3 + 0.05 * (i % 10):.2f} {0.4 + 0.04 * (j % 10):.2f} 0.8  30 0.7")
    for wall in ("0 0 0  0  0.6 0.6 0.6  10 0.8  0 1 0", "0 4 0  0  0.6 0.6 0.6  10 0.8  0 -1 0",
                 "-6 0 0  0  0.6 0.5 0.6  10 0.8  1 0 0", "6 0 0  0  0.6 0.6 0.5  10 0.8  -1 0 0",
                 "0 0 10  0  0.5 0.6 0.6  10 0.8  0 0 -1", "0 0 -10  0  0.5 0.6 0.6  10 0.8  0 0 1"):
        lines.append("plane " + wall)
    return "\n".join(lines) + "\n"
