"""LUMO16.COM in DOSBox, as a person at a DOS PC would run it: the picture
after the render and after each of two d presses is captured by DOSBox
(Ctrl-F5) and compared pixel for pixel with the host build's headless
screenshots of the same run (tests/e2e/reference); the exit status, the
log and standard output are read from the DOS folder.

Each run gets a DOSBox of its own under a fresh Xvfb, and keys from
xdotool. The program writes the file named by LUMO16_MARKER each time it
waits for a key, which tells the harness when to act.

usage: python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from pngread import differing_pixels, read_png  # noqa: E402
from harness_support import start_xvfb, wait_for as wait_until  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCES = os.path.join(ROOT, "tests", "e2e", "reference")
COM = None
TIMEOUT = 600  # a DOSBox run takes a minute on a loaded machine
# Each DOSBox keeps one core busy: no more of them at once than there are.
WORKERS = max(1, min(4, len(os.sched_getaffinity(0))))
SCENES = {"two-balls": "TWOBALLS.SCN", "mirrors": "MIRRORS.SCN", "shadows": "SHADOWS.SCN"}
SIZES = ("320x200", "320x240")
FULL_LOG = ("starting lumo16\nloading scene file\ninitializing graphics: {} 8bpp\nsetting up fixed palette\n"
            "starting rendering\nrendering done\nrestoring text mode\n")
USAGE = ("Usage: lumo-f [options]\n"
         "  Reads a scene file from stdin, writes the image to stdout, and stats to stderr.\n"
         "\n"
         "Options:\n"
         "  -s WxH     where W is the width and H the height of the image\n"
         "  -i <file>  read from <file> instead of stdin\n"
         "  -o <file>  write to <file> instead of stdout\n"
         "  -h         this help screen\n"
         "\n")

CONFIG = """[sdl]
output=surface
fullscreen=false
[dosbox]
machine=svga_s3
captures={captures}
[render]
scaler=none
aspect=false
frameskip=0
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[autoexec]
mount c {drive}
c:
call RUN.BAT
exit
"""


def wait_for(predicate, what, timeout=TIMEOUT):
    wait_until(predicate, what, timeout)


def batch(arguments):
    """Runs LUMO16 and writes its exit status to RC.TXT (DOS has no $?)."""
    lines = ["@echo off", "set LUMO16_MARKER=MARK.TXT", "set LUMO16_STDERR=STDERR.TXT",
             "LUMO16 " + arguments + " > STDOUT.TXT"]
    for status in range(255, 0, -1):
        lines.append(f"if errorlevel {status} goto r{status}")
    lines += ["echo 0 > RC.TXT", "goto done"]
    for status in range(255, 0, -1):
        lines += [f":r{status}", f"echo {status} > RC.TXT", "goto done"]
    lines.append(":done")
    return "\r\n".join(lines) + "\r\n"


class DosRun:
    """One run of LUMO16.COM in a DOSBox of its own."""

    def __init__(self, arguments, scene=None):
        self.work = tempfile.mkdtemp(prefix="lumo16-dosbox-")
        self.drive = os.path.join(self.work, "c")
        self.captures = os.path.join(self.work, "captures")
        os.makedirs(self.drive)
        os.makedirs(self.captures)
        shutil.copy(COM, os.path.join(self.drive, "LUMO16.COM"))
        if scene:
            shutil.copy(os.path.join(ROOT, "scenes", scene + ".scn"), os.path.join(self.drive, SCENES[scene]))
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="") as f:
            f.write(batch(arguments))
        config = os.path.join(self.work, "dosbox.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(captures=self.captures, drive=self.drive))
        self.xvfb, self.display = start_xvfb("800x600x24")
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        self.started = time.monotonic()
        self.dosbox = subprocess.Popen(["dosbox", "-conf", config], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout.strip()

    def file(self, name):
        path = os.path.join(self.drive, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("latin-1")

    def blocks(self):
        text = self.file("MARK.TXT")
        return int(text) if text and text.strip().isdigit() else 0

    def captured(self):
        return sorted(n for n in os.listdir(self.captures) if n.endswith(".png"))

    def focus(self):
        if not self.window:
            self.window = self.xdotool("search", "--sync", "--class", "dosbox").split()[0]
        # No window manager: focus follows the pointer.
        self.xdotool("mousemove", "--window", self.window, "20", "20")

    def capture_and_type(self, count, key):
        """At the count-th wait for a key: capture the screen, then type."""
        wait_for(lambda: self.blocks() >= count, f"wait number {count}")
        self.focus()
        before = len(self.captured())
        self.xdotool("keydown", "--window", self.window, "ctrl", "key", "--window", self.window, "F5",
                     "keyup", "--window", self.window, "ctrl")
        wait_for(lambda: len(self.captured()) > before, "a capture")
        time.sleep(0.2)  # the PNG is complete once DOSBox has closed it
        self.xdotool("key", "--window", self.window, key)

    def finish(self):
        self.dosbox.wait(timeout=TIMEOUT)
        self.seconds = time.monotonic() - self.started
        self.xvfb.terminate()
        self.xvfb.wait()
        rc = self.file("RC.TXT")
        return {
            "status": int(rc.strip()) if rc else None,
            "stdout": self.file("STDOUT.TXT"),
            "stderr": self.file("STDERR.TXT"),
            "log": self.file("LOGFILE.LOG"),
            "captures": [os.path.join(self.captures, n) for n in self.captured()],
        }

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


def render_run(scene, size):
    run = DosRun(f"-s {size} -i {SCENES[scene]}", scene)
    try:
        for count, key in ((1, "d"), (2, "d"), (3, "q")):
            run.capture_and_type(count, key)
        result = run.finish()
        result["pictures"] = [read_png(p) for p in result["captures"]]
        result["seconds"] = run.seconds
        return result
    finally:
        run.close()


def plain_run(arguments, scene=None):
    run = DosRun(arguments, scene)
    try:
        result = run.finish()
        result["seconds"] = run.seconds
        return result
    finally:
        run.close()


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

    def test_failures_as_on_the_host(self):
        cases = {
            "help": ("-h", None),
            "refused size": ("-s 320x480 -i TWOBALLS.SCN", "two-balls"),
            # 480 rows of 1280 bytes are more than conventional memory holds.
            "too large for memory": ("-s 640x480 -i TWOBALLS.SCN", "two-balls"),
            "missing input": ("-i MISSING.SCN", None),
            "unrecognized": ("-o OUT.TXT", None),
        }
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            results = dict(zip(cases, pool.map(lambda c: plain_run(*c), cases.values())))
        for name, r in results.items():
            print(f"  {name}: {r['seconds']:.1f} s in DOSBox", file=sys.stderr)
        self.assertEqual(results["help"]["status"], 0)
        self.assertEqual(results["help"]["stdout"], USAGE)
        self.assertEqual(results["help"]["log"], "starting lumo16\n")
        self.assertEqual(results["help"]["stderr"], "")
        self.assertEqual(results["refused size"]["status"], 1)
        self.assertEqual(results["refused size"]["log"],
                         "starting lumo16\nloading scene file\ninitializing graphics: 320x480 8bpp\n")
        self.assertEqual(results["refused size"]["stderr"], "currently only 200 and 240 heights supported\n")
        self.assertEqual(results["too large for memory"]["status"], 1)
        self.assertEqual(results["too large for memory"]["log"], "starting lumo16\n")
        self.assertEqual(results["too large for memory"]["stderr"], "malloc failed: Cannot allocate memory\n")
        self.assertEqual(results["missing input"]["status"], 1)
        self.assertEqual(results["missing input"]["log"], "starting lumo16\n")
        self.assertEqual(results["missing input"]["stderr"],
                         "failed to open input file MISSING.SCN: No such file or directory\n")
        self.assertEqual(results["unrecognized"]["status"], 1)
        self.assertEqual(results["unrecognized"]["stderr"], "unrecognized argument: -o\n" + USAGE)


if __name__ == "__main__":
    COM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
