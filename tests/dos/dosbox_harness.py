# SPDX-License-Identifier: MIT
"""What the DOSBox tests share: a DOSBox of its own under a fresh Xvfb for
each run, a batch file that runs LUMO16.COM and keeps its exit status and
files, keys from xdotool, captures, and small DOS tools of our own
(tests/dos/tools) that read the text screen a user is left with.

The program writes the file named by LUMO16_MARKER each time it waits for
a key, which tells the harness when to act.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from pngread import read_png  # noqa: E402
from harness_support import start_xvfb, wait_for as wait_until  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCES = os.path.join(ROOT, "tests", "e2e", "reference")
COM = None
LUMO16 = None  # the host build, for the pictures of generated scenes
# Debian's DOSBox (real mode DOS), or one whose DOS runs in virtual 8086
# mode under its VCPI server, as under EMM386 (tools/build_v86_dosbox.sh).
DOSBOX = "dosbox"
V86 = False
TOOLS = None  # assembled once: see dos_tools()
TOOLS_LOCK = threading.Lock()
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
machine={machine}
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
cycles={cycles}
[mixer]
nosound=true
[autoexec]
mount c {drive}
{more_mounts}
c:
call RUN.BAT
exit
"""


def dos_text(text):
    """Text as DOS writes it to standard output and error: CR LF lines."""
    return text.replace("\n", "\r\n")


def wait_for(predicate, what, timeout=TIMEOUT):
    wait_until(predicate, what, timeout)


def batch(runs, before=(), after=(), stderr_file=True, from_drive="C:", program="LUMO16"):
    """Runs LUMO16 once for each argument string, one after the other in the
    same DOSBox, and writes each exit status to RC.TXT (DOS has no $?).
    The files of the first run have plain names (MARK.TXT, STDERR.TXT,
    STDOUT.TXT, RC.TXT); those of run n after it end in n (MARK2.TXT), and
    after run n its log is copied to LOGn.TXT. `before` and `after` are
    commands around the runs; READY.TXT appears just before the first.
    Without `stderr_file` standard error is the screen; `from_drive` is the
    current drive of the runs (their own files stay on C:), `program` the
    path to LUMO16.COM from there."""
    lines = ["@echo off"] + list(before)
    for n, arguments in enumerate(runs, 1):
        suffix = "" if n == 1 else str(n)
        lines.append(f"set LUMO16_MARKER=C:\\MARK{suffix}.TXT")
        if stderr_file:
            lines.append(f"set LUMO16_STDERR=C:\\STDERR{suffix}.TXT")
        lines += ["echo ready > C:\\READY.TXT", from_drive, f"{program} {arguments} > C:\\STDOUT{suffix}.TXT"]
        for status in range(255, 0, -1):
            lines.append(f"if errorlevel {status} goto r{n}x{status}")
        lines += [f"echo 0 > C:\\RC{suffix}.TXT", f"goto done{n}"]
        for status in range(255, 0, -1):
            lines += [f":r{n}x{status}", f"echo {status} > C:\\RC{suffix}.TXT", f"goto done{n}"]
        lines += [f":done{n}", "C:", f"if exist LOGFILE.LOG copy LOGFILE.LOG LOG{n}.TXT > NUL"]
    lines += list(after)
    return "\r\n".join(lines) + "\r\n"


def dos_tools():
    """The small DOS programs of tests/dos/tools, assembled here: name -> path."""
    global TOOLS
    with TOOLS_LOCK:  # runs start on several threads at once
        if TOOLS is None:
            TOOLS = assemble_tools()
    return TOOLS


def assemble_tools():
    tools = {}
    folder = tempfile.mkdtemp(prefix="lumo16-dos-tools-")
    sources = os.path.join(ROOT, "tests", "dos", "tools")
    for source in sorted(n for n in os.listdir(sources) if n.endswith(".s")):  # resident.inc is included
        stem = source[:-2]
        obj, com = os.path.join(folder, stem + ".o"), os.path.join(folder, stem.upper() + ".COM")
        subprocess.run(["as", "--32", "-I", sources, "-o", obj, os.path.join(sources, source)], check=True)
        subprocess.run(["ld", "-m", "elf_i386", "-Ttext=0x100", "--oformat=binary", "-e", "_start", "-o", com, obj],
                       check=True)
        tools[stem.upper() + ".COM"] = com
    return tools


def text_screen(data):
    """TEXTINFO.BIN read back: the mode, columns, rows, character height,
    cursor shape and the screen's lines of text, blanks at the end cut."""
    mode, columns, last_row, height, cursor = data[0], data[1], data[2], data[3], data[4] | data[5] << 8
    cells = data[6:]
    rows = last_row + 1
    lines = ["".join(chr(cells[2 * (r * columns + c)]) for c in range(columns)).rstrip() for r in range(rows)]
    return {"mode": mode, "columns": columns, "rows": rows, "height": height, "cursor": cursor, "lines": lines}


class DosRun:
    """One run of LUMO16.COM in a DOSBox of its own."""

    def __init__(self, arguments, scene=None, files=None, memory=None, xms=True, machine="svga_s3",
                 cdrom=False, com=None, cycles="max", dosbox=None, **batch_options):
        """`arguments`: one string, or a list for runs one after another;
        `files`: DOS name -> host path; `memory`: DOSBox's memsize in MiB;
        `xms`: whether DOSBox offers its XMS driver; `machine`: DOSBox's
        video card; `cdrom`: LUMO16.COM and its scene on a read-only D:,
        the current drive of the runs; `com`: None for LUMO16.COM on the
        drive, its path for another one, or False when `files` bring it;
        `cycles`: DOSBox's CPU speed ("fixed 30000": about a 486DX2-66);
        `dosbox`: the DOSBox to run, when not the module's DOSBOX.
        The rest goes to batch()."""
        self.work = tempfile.mkdtemp(prefix="lumo16-dosbox-")
        self.drive = os.path.join(self.work, "c")
        self.captures = os.path.join(self.work, "captures")
        os.makedirs(self.drive)
        os.makedirs(self.captures)
        program_drive = self.drive
        more_mounts = ""
        if cdrom:
            program_drive = os.path.join(self.work, "d")
            os.makedirs(program_drive)
            more_mounts = f"mount d {program_drive} -t cdrom"
            batch_options["from_drive"] = "D:"
        if com is not False:
            shutil.copy(com or COM, os.path.join(program_drive, "LUMO16.COM"))
        if scene:
            shutil.copy(os.path.join(ROOT, "scenes", scene + ".scn"), os.path.join(program_drive, SCENES[scene]))
        for name, path in dict(dos_tools(), **(files or {})).items():
            os.makedirs(os.path.dirname(os.path.join(self.drive, name)), exist_ok=True)
            shutil.copy(path, os.path.join(self.drive, name))
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="") as f:
            f.write(batch([arguments] if isinstance(arguments, str) else arguments, **batch_options))
        config = os.path.join(self.work, "dosbox.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(captures=self.captures, drive=self.drive, memory=memory or DEFAULT_MEMORY,
                                  xms="true" if xms else "false", machine=machine, more_mounts=more_mounts,
                                  cycles=cycles))
        self.xvfb, self.display = start_xvfb("800x600x24")
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        self.started = time.monotonic()
        self.dosbox = subprocess.Popen([dosbox or DOSBOX, "-conf", config], env=self.env,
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

    def wait(self, predicate, what):
        """Waits for `predicate`; fails at once when DOSBox has ended first,
        as it does when the program ends without the wait the test drives."""
        def holds():
            if predicate():
                return True
            if self.dosbox.poll() is not None and not predicate():
                raise AssertionError(f"DOSBox ended before {what}")
            return False
        wait_for(holds, what)

    def capture(self):
        """DOSBox's capture of the screen as it is now (Ctrl-F5)."""
        self.focus()
        before = len(self.captured())
        self.xdotool("keydown", "--window", self.window, "ctrl", "key", "--window", self.window, "F5",
                     "keyup", "--window", self.window, "ctrl")
        self.wait(lambda: len(self.captured()) > before, "a capture")
        time.sleep(0.2)  # the PNG is complete once DOSBox has closed it

    def capture_and_type(self, count, key, marker="MARK.TXT"):
        """At the count-th wait for a key: capture the screen, then type."""
        self.wait(lambda: self.blocks(marker) >= count, f"wait number {count} ({marker})")
        self.capture()
        self.xdotool("key", "--window", self.window, key)

    def press_at(self, count, key, marker="MARK.TXT"):
        """At the count-th wait for a key: type, without a capture."""
        self.wait(lambda: self.blocks(marker) >= count, f"wait number {count} ({marker})")
        self.focus()
        self.xdotool("key", "--window", self.window, key)

    def type_text(self, text):
        """Types at the DOS keyboard, once the program is about to start."""
        self.wait(lambda: self.file("READY.TXT") is not None, "the batch at LUMO16")
        self.focus()
        time.sleep(1)  # the program reading its standard input by now
        for line in text.splitlines():
            self.xdotool("type", "--window", self.window, "--delay", "40", line)
            self.xdotool("key", "--window", self.window, "Return")

    def finish(self):
        self.dosbox.wait(timeout=TIMEOUT)
        self.seconds = time.monotonic() - self.started
        self.xvfb.terminate()
        self.xvfb.wait()
        rc = self.file("RC.TXT")
        info = self.file("TEXTINFO.BIN")
        return {
            "status": int(rc.strip()) if rc else None,
            "stdout": self.file("STDOUT.TXT"),
            "stderr": self.file("STDERR.TXT"),
            "log": self.file("LOGFILE.LOG"),
            "captures": [os.path.join(self.captures, n) for n in self.captured()],
            "screen": text_screen(info.encode("latin-1")) if info else None,
        }

    def close(self):
        # A run that failed or timed out leaves nothing behind either.
        for process in (self.dosbox, self.xvfb):
            if process.poll() is None:
                process.kill()
                process.wait()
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


def large_scene_runs(scene_path, **options):
    """Two runs of a large scene in one DOSBox: render, d, d and q, then
    render and q. The second finds the extended memory free again only if
    the first gave it back."""
    run = DosRun(["-s 320x240 -i LARGE.SCN"] * 2, files={"LARGE.SCN": scene_path}, **options)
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


def driven_run(drive, *arguments, keep=(), **options):
    """A run driven by `drive(run)` (keys, captures), then finished: its
    results with the pictures captured, and the text of each file named
    in `keep`."""
    run = DosRun(*arguments, **options)
    try:
        drive(run)
        result = run.finish()
        result.update((name, run.file(name)) for name in keep)
        result["pictures"] = [read_png(p) for p in result["captures"]]
        result["seconds"] = run.seconds
        return result
    finally:
        run.close()


def render_run(scene, size):
    def render_dither_dither_quit(run):
        for count, key in ((1, "d"), (2, "d"), (3, "q")):
            run.capture_and_type(count, key)

    return driven_run(render_dither_dither_quit, f"-s {size} -i {SCENES[scene]}", scene)


def plain_run(arguments, scene=None, **options):
    run = DosRun(arguments, scene, **options)
    try:
        result = run.finish()
        result["seconds"] = run.seconds
        return result
    finally:
        run.close()


