# SPDX-License-Identifier: MIT
"""LUMO16.COM as a DOS user meets it, in DOSBox: a scene typed at the
keyboard and ended with Ctrl+Z, text after a Ctrl+Z byte, messages that
stay readable (never drawn over the picture, shown once the text screen is
back, lines that begin at the left), a PC without a VGA, the text mode
found at start brought back whole, and the DOS package unpacked onto a
fresh drive and run from there. Run by dosbox_test.py."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_harness  # noqa: E402
from dosbox_harness import (FULL_LOG, LARGE_SCENE_SPHERES, REFERENCES, ROOT, WORKERS, cluster_scene,  # noqa: E402
                            dos_text, driven_run, host_pictures)
from pngread import differing_pixels, read_png  # noqa: E402

CTRL_Z = b"\x1a"
TYPED_SCENE = ("camera 0 1 -6 45 0 0.5 0\nlight -5 8 -4\nsphere 0 1 1 1 1 0.2 0.2 40 0.3\n"
               "plane 0 -0.2 0 0 0.6 0.6 0.6 0 0.2 0 1 0\n")
NO_VGA = "lumo16: a VGA adapter is needed, and none was found\n"
PACKAGE_SCENES = ("COLOURS.SCN", "MIRRORS.SCN", "SHADOWS.SCN", "TWOBALLS.SCN")
MANUAL_COLUMNS = 80
HELD_BYTES = 2048  # what the program holds of its messages while the picture is shown
MESSAGE_LINES = HELD_BYTES // len("unknown type: x\r\n") + 6  # past the hold, ending just after its wrap
# A large scene read slowly (about 20 s at these cycles): two captures
# while it loads.
PROGRESS_CYCLES = "fixed 15000"
PROGRESS_PAUSES = (2, 4)
CELL_HEIGHT = 16
REFUSED_WIDTH = "currently only 320-wide 8bpp modes supported"
# 276 characters, which the reader takes in two: 255 and the rest, which
# begins inside a number, so that a split one character off tells.
LONG_LINE = b"x" + b" 1" * 127 + b"23 4 5 6 7 8 9 1 2 3 4\n"


def reference(name):
    return read_png(os.path.join(REFERENCES, name))


def scene_bytes(name):
    with open(os.path.join(ROOT, "scenes", name + ".scn"), "rb") as f:
        return f.read()


def quit_at_first_wait(run):
    run.capture_and_type(1, "q")


def type_a_scene(run):
    run.type_text(TYPED_SCENE)
    run.xdotool("key", "--window", run.window, "ctrl+z", "Return")
    run.capture_and_type(1, "q")


def both_sizes_then_quit(run):
    run.capture_and_type(1, "q")
    run.capture_and_type(1, "q", "MARK2.TXT")


def each_run_quits(runs):
    def drive(run):
        for n in range(1, runs + 1):
            run.capture_and_type(1, "q", "MARK.TXT" if n == 1 else f"MARK{n}.TXT")
    return drive


def host_run(scene_path, size):
    """The host build's standard error and first picture for the same scene."""
    work = tempfile.mkdtemp(prefix="lumo16-host-")
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LUMO16_")}
        env.update(LUMO16_DISPLAY="none", LUMO16_KEYS="q", LUMO16_SCREENSHOT="shot")
        done = subprocess.run([dosbox_harness.LUMO16, "-s", size, "-i", scene_path], cwd=work, env=env,
                              capture_output=True, text=True, check=True, timeout=dosbox_harness.TIMEOUT)
        return done.stderr, read_png(os.path.join(work, "shot-1.png"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def unknown_lines(count):
    """`count` lines of unknown types, their letters cycling so that each
    message differs from its neighbours."""
    letters = "abdefghijkmnortuvwxyz"  # none of c, l, p and s, the known types
    return "".join(f"{letters[i % len(letters)]} 1 2 3 4 5 6 7 8 9\n" for i in range(count)).encode()


def capture_while_loading(run):
    run.wait(lambda: run.file("READY.TXT") is not None, "the batch at LUMO16")
    for pause in PROGRESS_PAUSES:
        time.sleep(pause)
        run.capture()


def text_rows(picture):
    """A capture of the text screen (8 by 16 cells) as its rows' pixels."""
    _, height, rows = picture
    return [rows[y:y + CELL_HEIGHT] for y in range(0, height, CELL_HEIGHT)]


def render_and_dither(run):
    run.capture_and_type(1, "d")
    run.capture_and_type(2, "q")


def press_q(run):
    run.press_at(1, "q")


class DosUserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="lumo16-dos-user-")
        tail = os.path.join(cls.work, "tail.scn")
        with open(tail, "wb") as f:
            f.write(scene_bytes("twoballs") + CTRL_Z + b"x 1 2 3 4 5 6 7 8 9\nsphere 0 3 0  1  1 1 1  10 0\n")
        padded = os.path.join(cls.work, "padded.scn")
        with open(padded, "wb") as f:
            f.write(scene_bytes("twoballs") + CTRL_Z * 100)
        unknown = os.path.join(cls.work, "unknown.scn")
        with open(unknown, "wb") as f:
            f.write(scene_bytes("twoballs") + b"x 1 2 3 4 5 6 7 8 9\n")
        # As `copy con` leaves a file when Ctrl+Z is typed at the end of a line.
        no_line_end = os.path.join(cls.work, "noeol.scn")
        with open(no_line_end, "wb") as f:
            f.write(scene_bytes("twoballs").rstrip(b"\n") + CTRL_Z + b"\nx 1 2 3 4 5 6 7 8 9\nsphere 0 3 0 1 1 1 1 10 0\n")
        many = os.path.join(cls.work, "many.scn")
        with open(many, "wb") as f:
            f.write(scene_bytes("twoballs") + unknown_lines(MESSAGE_LINES))
        cls.many_stderr = host_run(many, "320x200")[0]
        long_line = os.path.join(cls.work, "long.scn")
        with open(long_line, "wb") as f:
            f.write(scene_bytes("twoballs") + LONG_LINE + b"sphere 0 3 0  1  1 1 1  10 0\n")
        cls.long_stderr, cls.long_picture = host_run(long_line, "320x200")
        package = os.path.join(os.path.dirname(dosbox_harness.COM), "lumo16.zip")
        cls.package = zipfile.ZipFile(package)
        unpacked = os.path.join(cls.work, "package")
        cls.package.extractall(unpacked)
        package_files = {name: os.path.join(unpacked, name) for name in cls.package.namelist() if not name.endswith("/")}
        typed = os.path.join(cls.work, "typed.scn")
        with open(typed, "wb") as f:  # what DOS hands the program: CR LF lines
            f.write(TYPED_SCENE.replace("\n", "\r\n").encode())
        cls.typed_reference = host_pictures(typed, "320x200", "q")[0]
        large = os.path.join(cls.work, "large.scn")
        cluster_scene(large, LARGE_SCENE_SPHERES)
        cases = {
            "typed": (type_a_scene, "-s 320x200"),
            "after ctrl-z": (each_run_quits(3),
                             ["-s 320x200 -i TAIL.SCN", "-s 320x200 -i PADDED.SCN", "-s 320x200 -i NOEOL.SCN"],
                             None, {"files": {"TAIL.SCN": tail, "PADDED.SCN": padded, "NOEOL.SCN": no_line_end}}),
            "mono vga": (quit_at_first_wait, "-s 320x200 -i TWOBALLS.SCN", "twoballs", {"before": ["MONOVGA"]}),
            "many messages": (quit_at_first_wait, "-s 320x200 -i MANY.SCN", None,
                              {"files": {"MANY.SCN": many}, "stderr_file": False, "after": ["TEXTINFO"]}),
            "long line": (quit_at_first_wait, "-s 320x200 -i LONG.SCN", None, {"files": {"LONG.SCN": long_line}}),
            "ends early": (quit_at_first_wait, "-s 640x480 -i TWOBALLS.SCN", "twoballs"),
            "read-only": (both_sizes_then_quit, ["-s 320x240 -i TWOBALLS.SCN", "-s 320x200 -i TWOBALLS.SCN"],
                          "twoballs", {"cdrom": True, "stderr_file": False, "after": ["TEXTINFO"]}),
            # The mode is refused once the scene is read and indexed.
            "progress": (capture_while_loading, "-s 640x480 -i LARGE.SCN", None,
                         {"files": {"LARGE.SCN": large}, "cycles": PROGRESS_CYCLES, "stderr_file": False,
                          "after": ["TEXTINFO"]}),
            # The disk fills up: the log's first write is short.
            "disk full": (lambda run: None, "-s 640x480 -i TWOBALLS.SCN", "twoballs",
                          {"before": ["DISKFULL"], "stderr_file": False, "after": ["TEXTINFO"]}),
            "unknown type": (quit_at_first_wait, "-s 320x200 -i UNKNOWN.SCN", None,
                             {"files": {"UNKNOWN.SCN": unknown}, "stderr_file": False, "after": ["TEXTINFO"]}),
            "no vga": (lambda run: None, ["-s 320x200 -i TWOBALLS.SCN", "-s 320x240 -i TWOBALLS.SCN"], "twoballs",
                       {"machine": "ega", "after": ["TEXTINFO"]}),
            "50 lines": (press_q, "-s 320x240 -i TWOBALLS.SCN", "twoballs",
                         {"before": ["LINES50"], "after": ["TEXTINFO"]}),
            "package": (render_and_dither, "-s 320x240 -i DOC\\LUMO16\\SCENES\\TWOBALLS.SCN", None,
                        {"files": package_files, "com": False, "program": "BIN\\LUMO16"}),
            # The manual's example, as written: from C:\ with BIN on the PATH.
            "package, redirected": (quit_at_first_wait, "-s 320x200 < \\DOC\\LUMO16\\SCENES\\MIRRORS.SCN", None,
                                    {"files": package_files, "com": False, "before": ["PATH C:\\BIN"]}),
        }

        def run(case):
            drive, arguments, *rest = case
            scene = rest[0] if rest else None
            options = rest[1] if len(rest) > 1 else {}
            try:
                return driven_run(drive, arguments, scene, **options)
            except Exception as error:  # one case's failure, told by its own test
                return {"error": f"{type(error).__name__}: {error}"}

        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            cls.results = dict(zip(cases, pool.map(run, cases.values())))
        for name, r in cls.results.items():
            if "seconds" in r:
                print(f"  {name}: {r['seconds']:.1f} s in DOSBox", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.package.close()

    def result(self, name):
        r = self.results[name]
        if "error" in r:
            self.fail(r["error"])
        return r

    def test_a_scene_typed_at_the_keyboard_ends_at_ctrl_z(self):
        r = self.result("typed")
        self.assertEqual(r["status"], 0, r["stderr"])
        self.assertEqual(differing_pixels(r["pictures"][0], self.typed_reference), 0)

    def test_nothing_after_a_ctrl_z_byte_is_read(self):
        r = self.result("after ctrl-z")
        self.assertEqual(r["status"], 0)
        self.assertEqual(r["stderr"], "", "no unknown type from the text after Ctrl+Z")
        self.assertEqual(len(r["pictures"]), 3)
        for n, picture in enumerate(r["pictures"]):
            self.assertEqual(differing_pixels(picture, reference("twoballs-320x200-1.png")), 0, f"run {n + 1}")

    def test_a_vga_with_a_monochrome_monitor_is_a_vga(self):
        r = self.result("mono vga")
        self.assertEqual(r["status"], 0, r["stderr"])
        self.assertEqual(differing_pixels(r["pictures"][0], reference("twoballs-320x200-1.png")), 0)

    def test_more_messages_than_are_held_show_their_last_whole_lines(self):
        r = self.result("many messages")
        self.assertEqual(r["status"], 0)
        self.assertGreater(len(dos_text(self.many_stderr)), HELD_BYTES)
        shown = r["screen"]["lines"]
        while shown and not shown[-1]:
            shown = shown[:-1]
        # A full screen of them, each whole, in the host's order, up to its last.
        self.assertEqual(len(shown), r["screen"]["rows"] - 1, shown)
        self.assertEqual(shown, self.many_stderr.splitlines()[-len(shown):])

    def test_a_line_longer_than_the_reader_takes_is_read_as_on_the_host(self):
        r = self.result("long line")
        self.assertEqual(r["status"], 0, r["stderr"])
        self.assertTrue(self.long_stderr)
        self.assertEqual(r["stderr"], dos_text(self.long_stderr))
        self.assertEqual(differing_pixels(r["pictures"][0], self.long_picture), 0)

    def test_a_run_that_ends_before_its_key_wait_fails_at_once(self):
        r = self.results["ends early"]
        self.assertIn("DOSBox ended before wait number 1", r.get("error", ""))

    def test_the_log_on_a_read_only_drive_is_shown_after_the_picture(self):
        r = self.result("read-only")
        self.assertEqual(r["status"], 0)
        # Nothing drawn over the pictures.
        self.assertEqual(differing_pixels(r["pictures"][0], reference("twoballs-320x240-1.png")), 0)
        self.assertEqual(differing_pixels(r["pictures"][1], reference("twoballs-320x200-1.png")), 0)
        # The second run's messages on the text screen, each line from the left.
        lines = ["failed to open log file, logging to stderr"] + FULL_LOG.format("320x200").splitlines()
        self.assertEqual(r["screen"]["lines"][:len(lines)], lines)

    def test_a_log_the_full_disk_cut_short_is_told_with_nothing_lost(self):
        r = self.result("disk full")
        self.assertEqual(r["status"], 1)
        lines = ["failed to write log file, logging to stderr", "starting lumo16", "loading scene file",
                 "initializing graphics: 640x480 8bpp", "currently only 320-wide 8bpp modes supported"]
        shown = r["screen"]["lines"]
        self.assertIn(lines, [shown[i:i + len(lines)] for i in range(len(shown))], shown)

    def test_a_large_scene_shows_how_far_it_has_loaded_on_the_text_screen_only(self):
        r = self.result("progress")
        self.assertEqual(r["status"], 1)
        self.assertEqual(r["stdout"], "")
        self.assertEqual(r["log"], "starting lumo16\nloading scene file\ninitializing graphics: 640x480 8bpp\n")
        # Between the captures only the progress line moved on, and it was
        # there in both.
        first, second = (text_rows(p) for p in r["pictures"])
        changed = [row for row in range(len(first)) if first[row] != second[row]]
        self.assertEqual(len(changed), 1, changed)
        row = changed[0]
        blank = first[-1]
        self.assertNotEqual(first[row], blank)
        self.assertNotEqual(second[row], blank)
        # The cursor stayed where it was: the refusal comes on that line.
        self.assertEqual(r["screen"]["lines"][row], REFUSED_WIDTH)

    def test_a_message_before_the_picture_is_readable_after_the_end(self):
        r = self.result("unknown type")
        self.assertEqual(r["status"], 0)
        self.assertEqual(differing_pixels(r["pictures"][0], reference("twoballs-320x200-1.png")), 0)
        self.assertEqual(r["screen"]["lines"][0], "unknown type: x")

    def test_without_a_vga_the_program_refuses_before_the_screen_is_touched(self):
        r = self.result("no vga")
        self.assertEqual(r["status"], 1)
        self.assertEqual(r["stderr"], dos_text(NO_VGA))
        self.assertEqual(r["log"], "starting lumo16\n")
        self.assertEqual((r["screen"]["mode"], r["screen"]["rows"]), (3, 25))

    def test_the_text_mode_found_at_start_comes_back_whole(self):
        r = self.result("50 lines")
        self.assertEqual(r["status"], 0)
        screen = r["screen"]
        self.assertEqual((screen["mode"], screen["columns"], screen["rows"], screen["height"], screen["cursor"]),
                         (3, 80, 50, 8, 0x0107))

    def test_the_manuals_redirected_example_runs_as_written(self):
        r = self.result("package, redirected")
        self.assertEqual(r["status"], 0, r["stderr"])
        self.assertEqual(differing_pixels(r["pictures"][0], reference("mirrors-320x200-1.png")), 0)
        manual = self.package.read("DOC/LUMO16/LUMO16.TXT").decode()
        self.assertIn("    LUMO16 -s 320x200 < \\DOC\\LUMO16\\SCENES\\MIRRORS.SCN\r\n", manual)

    def test_the_package_unpacked_onto_a_fresh_drive_runs_from_there(self):
        r = self.result("package")
        self.assertEqual(r["status"], 0, r["stderr"])
        self.assertEqual(r["log"], FULL_LOG.format("320x240"))
        for n, picture in enumerate(r["pictures"], 1):
            self.assertEqual(differing_pixels(picture, reference(f"twoballs-320x240-{n}.png")), 0, f"picture {n}")

    def test_the_package_holds_what_a_dos_user_expects(self):
        names = set(self.package.namelist())
        for name in ["APPINFO/LUMO16.LSM", "BIN/LUMO16.COM", "DOC/LUMO16/LUMO16.TXT", "DOC/LUMO16/LICENSE.TXT"] + [
                "DOC/LUMO16/SCENES/" + s for s in PACKAGE_SCENES]:
            self.assertIn(name, names)
        with open(dosbox_harness.COM, "rb") as f:
            self.assertEqual(self.package.read("BIN/LUMO16.COM"), f.read())
        lsm = self.package.read("APPINFO/LUMO16.LSM").decode("ascii")
        self.assertTrue(lsm.startswith("Begin3\r\n") and lsm.endswith("End\r\n"))
        for field in ("Title", "Version", "Entered-date", "Description", "Keywords", "Author", "Maintained-by",
                      "Primary-site", "Platforms", "Copying-policy"):
            self.assertRegex(lsm, rf"\r\n{field}: +\S")
        # The licence travels with the package, and the LSM names it; the manual gives the version.
        self.assertRegex(lsm, r"\r\nCopying-policy: +MIT \(DOC\\LUMO16\\LICENSE\.TXT\)\r\n")
        with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
            self.assertEqual(self.package.read("DOC/LUMO16/LICENSE.TXT"), f.read().replace(b"\n", b"\r\n"))
        version = re.search(r"\r\nVersion: +(\S+)\r\n", lsm).group(1)
        with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
            self.assertIn(f"project(lumo16 VERSION {version} ", f.read())
        self.assertTrue(self.package.read("DOC/LUMO16/LUMO16.TXT").startswith(f"LUMO16 {version} - ".encode()))
        # Every text a DOS user reads: CR LF lines, 80 columns, characters of code page 437.
        for name in ["APPINFO/LUMO16.LSM", "DOC/LUMO16/LUMO16.TXT", "DOC/LUMO16/LICENSE.TXT"] + [
                "DOC/LUMO16/SCENES/" + s for s in PACKAGE_SCENES]:
            with self.subTest(name=name):
                data = self.package.read(name)
                self.assertTrue(all(b < 0x80 for b in data), "plain ASCII, which code page 437 shows")
                self.assertNotRegex(data, rb"(?<!\r)\n", "every line ends in CR LF")
                self.assertTrue(all(len(line) <= MANUAL_COLUMNS for line in data.split(b"\r\n")))
        # The shipped scenes all have DOS names, on every target.
        for scene in os.listdir(os.path.join(ROOT, "scenes")):
            self.assertRegex(scene, r"^[a-z0-9_]{1,8}\.scn$")
        self.assertTrue(re.search(r"LUMO16 -i", self.package.read("DOC/LUMO16/LUMO16.TXT").decode()))
