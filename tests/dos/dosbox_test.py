"""LUMO16.COM in DOSBox, as a person at a DOS PC would run it: the picture
after the render and after each of two d presses is captured by DOSBox
(Ctrl-F5) and compared pixel for pixel with the host build's headless
screenshots of the same run (tests/e2e/reference, or the host build for a
generated scene of ten thousand spheres in extended memory); the exit status, the
log and standard output are read from the DOS folder.

Each run gets a DOSBox of its own under a fresh Xvfb, and keys from
xdotool. The program writes the file named by LUMO16_MARKER each time it
waits for a key, which tells the harness when to act.

usage: python3 tests/dos/dosbox_test.py build/dos/LUMO16.COM build/release/lumo16
(the host build makes the pictures of the generated large scene)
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
LUMO16 = None  # the host build, for the pictures of generated scenes
TIMEOUT = 600  # a DOSBox run takes a minute on a loaded machine
# Each DOSBox keeps one core busy: no more of them at once than there are.
WORKERS = max(1, min(4, len(os.sched_getaffinity(0))))
SCENES = {"twoballs": "TWOBALLS.SCN", "mirrors": "MIRRORS.SCN", "shadows": "SHADOWS.SCN"}
SIZES = ("320x200", "320x240")
DEFAULT_MEMORY = 16  # MiB, DOSBox's own default: 15 of them extended
LARGE_SCENE_SPHERES = 10000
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
memsize={memory}
captures={captures}
[render]
scaler=none
aspect=false
frameskip=0
[dos]
xms={xms}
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


def batch(runs):
    """Runs LUMO16 once for each argument string, one after the other in the
    same DOSBox, and writes each exit status to RC.TXT (DOS has no $?).
    The files of the first run have plain names (MARK.TXT, STDERR.TXT,
    STDOUT.TXT, RC.TXT); those of run n after it end in n (MARK2.TXT), and
    after run n its log is copied to LOGn.TXT."""
    lines = ["@echo off"]
    for n, arguments in enumerate(runs, 1):
        suffix = "" if n == 1 else str(n)
        lines += [f"set LUMO16_MARKER=MARK{suffix}.TXT", f"set LUMO16_STDERR=STDERR{suffix}.TXT",
                  f"LUMO16 {arguments} > STDOUT{suffix}.TXT"]
        for status in range(255, 0, -1):
            lines.append(f"if errorlevel {status} goto r{n}x{status}")
        lines += [f"echo 0 > RC{suffix}.TXT", f"goto done{n}"]
        for status in range(255, 0, -1):
            lines += [f":r{n}x{status}", f"echo {status} > RC{suffix}.TXT", f"goto done{n}"]
        lines += [f":done{n}", f"if exist LOGFILE.LOG copy LOGFILE.LOG LOG{n}.TXT > NUL"]
    return "\r\n".join(lines) + "\r\n"


class DosRun:
    """One run of LUMO16.COM in a DOSBox of its own."""

    def __init__(self, arguments, scene=None, files=None, memory=None, xms=True):
        """`arguments`: one string, or a list for runs one after another;
        `files`: DOS name -> host path; `memory`: DOSBox's memsize in MiB;
        `xms`: whether DOSBox offers its XMS driver."""
        self.work = tempfile.mkdtemp(prefix="lumo16-dosbox-")
        self.drive = os.path.join(self.work, "c")
        self.captures = os.path.join(self.work, "captures")
        os.makedirs(self.drive)
        os.makedirs(self.captures)
        shutil.copy(COM, os.path.join(self.drive, "LUMO16.COM"))
        if scene:
            shutil.copy(os.path.join(ROOT, "scenes", scene + ".scn"), os.path.join(self.drive, SCENES[scene]))
        for name, path in (files or {}).items():
            shutil.copy(path, os.path.join(self.drive, name))
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="") as f:
            f.write(batch([arguments] if isinstance(arguments, str) else arguments))
        config = os.path.join(self.work, "dosbox.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(captures=self.captures, drive=self.drive, memory=memory or DEFAULT_MEMORY,
                                    xms="true" if xms else "false"))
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

    def blocks(self, marker="MARK.TXT"):
        text = self.file(marker)
        return int(text) if text and text.strip().isdigit() else 0

    def captured(self):
        return sorted(n for n in os.listdir(self.captures) if n.endswith(".png"))

    def focus(self):
        if not self.window:
            self.window = self.xdotool("search", "--sync", "--class", "dosbox").split()[0]
        # No window manager: focus follows the pointer.
        self.xdotool("mousemove", "--window", self.window, "20", "20")

    def capture_and_type(self, count, key, marker="MARK.TXT"):
        """At the count-th wait for a key: capture the screen, then type."""
        wait_for(lambda: self.blocks(marker) >= count, f"wait number {count} ({marker})")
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


def cluster_scene(path, count):
    """`count` small spheres in a cube seen from afar: more than conventional
    memory holds, through the index, and quick to trace because most rays
    miss them all."""
    side = round(count ** (1 / 3)) + 1
    lines = [f"# {count} small spheres in a cube", "camera 0 0 -12  45  0 0 0", "light -6 8 -10"]
    for i in range(count):
        x, y, z = i % side, (i // side) % side, i // (side * side)
        lines.append(f"s {(x - side / 2) * 0.07:.3f} {(y - side / 2) * 0.07:.3f} {(z - side / 2) * 0.07:.3f}  0.03  "
                     f"{0.3 + 0.7 * x / side:.2f} {0.3 + 0.7 * y / side:.2f} 0.8  20 0")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def host_pictures(scene_path, size, keys):
    """The host build's screenshots of the same run, headless."""
    work = tempfile.mkdtemp(prefix="lumo16-host-")
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LUMO16_")}
        env.update(LUMO16_DISPLAY="none", LUMO16_KEYS=keys, LUMO16_SCREENSHOT="shot")
        subprocess.run([LUMO16, "-s", size, "-i", scene_path], cwd=work, env=env, check=True,
                       capture_output=True, timeout=TIMEOUT)
        shots = sorted(n for n in os.listdir(work) if n.startswith("shot-"))
        return [read_png(os.path.join(work, n)) for n in shots]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def large_scene_runs(scene_path):
    """Two runs of a large scene in one DOSBox: render, d, d and q, then
    render and q. The second finds the extended memory free again only if
    the first gave it back."""
    run = DosRun(["-s 320x240 -i LARGE.SCN"] * 2, files={"LARGE.SCN": scene_path})
    try:
        for count, key in ((1, "d"), (2, "d"), (3, "q")):
            run.capture_and_type(count, key)
        run.capture_and_type(1, "q", "MARK2.TXT")
        result = run.finish()
        result["pictures"] = [read_png(p) for p in result["captures"]]
        result["second status"] = run.file("RC2.TXT")
        result["second log"] = run.file("LOG2.TXT")
        result["seconds"] = run.seconds
        return result
    finally:
        run.close()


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


def plain_run(arguments, scene=None, **options):
    run = DosRun(arguments, scene, **options)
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

    def test_a_large_scene_in_extended_memory(self):
        # Ten thousand spheres: several MiB, far more than conventional
        # memory. The pictures are the host's; a second run in the same
        # DOSBox renders again, so the first gave the memory back.
        with tempfile.TemporaryDirectory() as work:
            scene = os.path.join(work, "large.scn")
            cluster_scene(scene, LARGE_SCENE_SPHERES)
            references = host_pictures(scene, "320x240", "d d q")
            r = large_scene_runs(scene)
        print(f"  {LARGE_SCENE_SPHERES} spheres, two runs: {r['seconds']:.1f} s in DOSBox", file=sys.stderr)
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
        self.assertEqual(results["help"]["stdout"], USAGE)
        self.assertEqual(results["help"]["log"], "starting lumo16\n")
        self.assertEqual(results["help"]["stderr"], "")
        self.assertEqual(results["refused size"]["status"], 1)
        self.assertEqual(results["refused size"]["log"],
                         "starting lumo16\nloading scene file\ninitializing graphics: 320x480 8bpp\n")
        self.assertEqual(results["refused size"]["stderr"], "currently only 200 and 240 heights supported\n")
        self.assertEqual(results["refused width"]["status"], 1)
        self.assertEqual(results["refused width"]["log"],
                         "starting lumo16\nloading scene file\ninitializing graphics: 640x480 8bpp\n")
        self.assertEqual(results["refused width"]["stderr"], "currently only 320-wide 8bpp modes supported\n")
        for name in ("too large without XMS", "too large for all memory"):
            with self.subTest(name):
                self.assertEqual(results[name]["status"], 1)
                self.assertEqual(results[name]["stderr"], "malloc failed: Cannot allocate memory\n")
        self.assertEqual(results["too large without XMS"]["log"], "starting lumo16\n")
        self.assertEqual(results["too large for all memory"]["log"], "starting lumo16\nloading scene file\n")
        self.assertEqual(results["missing input"]["status"], 1)
        self.assertEqual(results["missing input"]["log"], "starting lumo16\n")
        self.assertEqual(results["missing input"]["stderr"],
                         "failed to open input file MISSING.SCN: No such file or directory\n")
        self.assertEqual(results["unrecognized"]["status"], 1)
        self.assertEqual(results["unrecognized"]["stderr"], "unrecognized argument: -o\n" + USAGE)


if __name__ == "__main__":
    COM = os.path.abspath(sys.argv[1])
    LUMO16 = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], "-v"])
