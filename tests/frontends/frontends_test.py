# SPDX-License-Identifier: MIT
"""The interactive front ends as a person meets them: the SDL window under
Xvfb with keys from xdotool, and the terminal in a pseudo-terminal.

Run by CTest with the paths of lumo16 and the X11 close helper:
    python3 frontends_test.py LUMO16 X11_WINDOW
"""
import fcntl
import os
import pty
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from harness_support import start_xvfb, wait_for as wait_until  # noqa: E402

LUMO16 = None
X11_WINDOW = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TWO_BALLS = os.path.join(ROOT, "scenes", "twoballs.scn")
TIMEOUT = 60


def wait_for(predicate, what, timeout=TIMEOUT):
    wait_until(predicate, what, timeout)


def heavy_scene(path, spheres=3000):
    """A scene slow enough to be interrupted mid-render."""
    with open(path, "w") as f:
        f.write("camera 0 1 -8 45 0 0.5 0\nlight -5 8 -4\nlight 6 4 -6\n")
        for i in range(spheres):
            f.write(f"s {(i % 60) * 0.1 - 3:.2f} {(i // 60) * 0.1:.2f} {2 + (i % 7)} 0.04 1 0.5 0.2 20 0.3\n")
        f.write("p 0 -0.2 0 0 0.6 0.6 0.6 0 0.2 0 1 0\n")


def slow_scene(path, planes=6000):
    """A scene whose every group of rows takes a second or more on one
    thread: sixteen lights, and planes under the floor that every ray and
    every shadow ray must try."""
    with open(path, "w") as f:
        f.write("camera 0 1 -8 45 0 0.5 0\n")
        for i in range(16):
            f.write(f"light {i - 8} 8 -4\n")
        f.write("s 0 0.5 0 0.7 1 0.5 0.2 20 0.3\np 0 -0.2 0 0 0.6 0.6 0.6 0 0.2 0 1 0\n")
        for i in range(planes):
            f.write(f"p 0 {-50 - i * 0.01:.2f} 0 0 0.6 0.6 0.6 0 0.2 0 1 0\n")


# SDL's X11 backend and libdbus keep a few blocks to the end of the process;
# a sanitizer build would call them leaks of ours.
SDL_ENV = {"SDL_AUDIODRIVER": "dummy", "ASAN_OPTIONS": "detect_leaks=0"}


def free_display():
    """An X display number that no server answers."""
    n = 57
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def base_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMO16_")}
    env.update(extra)
    return env


def headless_shots(work, keys, size="320x240"):
    """The screenshots of the same run without a front end."""
    out = os.path.join(work, "headless")
    os.mkdir(out)
    subprocess.run([LUMO16, "-s", size, "-i", TWO_BALLS], cwd=out, check=True,
                   env=base_env(LUMO16_DISPLAY="none", LUMO16_KEYS=keys, LUMO16_SCREENSHOT="shot"))
    return out


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "needs Xvfb and xdotool")
class WindowTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumo16-window-")
        self.xvfb, self.display = start_xvfb()

    def tearDown(self):
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, args, cwd, **extra):
        env = base_env(DISPLAY=self.display, LUMO16_DISPLAY="window", LUMO16_SCREENSHOT="shot", **SDL_ENV, **extra)
        return subprocess.Popen([LUMO16] + args, cwd=cwd, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + list(args), env=base_env(DISPLAY=self.display),
                                capture_output=True, text=True, timeout=TIMEOUT)
        return result.stdout.strip()

    def window_id(self):
        return self.xdotool("search", "--sync", "--onlyvisible", "--name", "^lumo16$").split()[0]

    def type_key(self, key):
        window = self.window_id()
        self.xdotool("mousemove", "--window", window, "50", "50")
        self.xdotool("key", "--window", window, key)

    def test_render_dither_quit_matches_headless(self):
        run_dir = os.path.join(self.work, "window")
        os.mkdir(run_dir)
        program = self.start(["-i", TWO_BALLS], run_dir)
        shot = lambda n: os.path.join(run_dir, f"shot-{n}.png")
        wait_for(lambda: os.path.exists(shot(1)), "the first screenshot")
        # F12 saves the picture and passes no key to the program.
        self.type_key("F12")
        saved = os.path.join(run_dir, "lumo16-1.png")
        wait_for(lambda: os.path.exists(saved) and same_file(saved, shot(1)), "the picture F12 saves")
        self.type_key("d")
        wait_for(lambda: os.path.exists(shot(2)), "the screenshot after d")
        self.type_key("q")
        out, err = program.communicate(timeout=TIMEOUT)
        self.assertEqual(program.returncode, 0, err)
        self.assertFalse(os.path.exists(shot(3)))
        reference = headless_shots(self.work, "d q")
        for n in (1, 2):
            self.assertTrue(same_file(shot(n), os.path.join(reference, f"shot-{n}.png")), f"shot {n}")

    def x11_window(self, verb, window):
        if not X11_WINDOW:
            self.skipTest("needs the X11 window helper")
        return subprocess.run([X11_WINDOW, verb, window], env=base_env(DISPLAY=self.display),
                              timeout=TIMEOUT).returncode

    def assert_ends_as_escape(self, program, work):
        out, err = program.communicate(timeout=TIMEOUT)
        self.assertEqual(program.returncode, 0, err)
        with open(os.path.join(work, "logfile.log")) as f:
            log = f.read()
        self.assertTrue(log.endswith("rendering done\nrestoring text mode\n"), log)

    def grab(self, window):
        """The window's pixels: width, height and rows of RGB triples."""
        if not X11_WINDOW:
            self.skipTest("needs the X11 window helper")
        data = subprocess.run([X11_WINDOW, "grab", window], env=base_env(DISPLAY=self.display), capture_output=True,
                              timeout=TIMEOUT, check=True).stdout
        magic, width, height, _, pixels = data.split(maxsplit=4)
        width, height = int(width), int(height)
        rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
                for y in range(height)]
        return width, height, rows

    def test_a_window_wider_than_4_to_3_shows_the_picture_at_4_to_3_between_black_bars(self):
        # A lit wall fills the whole picture, so every black column is a bar.
        scene = os.path.join(self.work, "wall.scn")
        with open(scene, "w") as f:
            f.write("camera 0 0 -5  45  0 0 0\nlight 0 0 -5\nplane 0 0 2  0  1 1 1  0 0  0 0 -1\n")
        program = self.start(["-i", scene], self.work)
        wait_for(lambda: os.path.exists(os.path.join(self.work, "shot-1.png")), "the first screenshot")
        window = self.window_id()
        width, height = 1000, 400
        self.xdotool("windowmove", window, "0", "0")  # all of it on the screen, to be read back
        self.xdotool("windowsize", window, str(width), str(height))

        def lit_columns():
            w, h, rows = self.grab(window)
            if (w, h) != (width, height):
                return None
            return [x for x in range(w) if any(rows[y][x] != (0, 0, 0) for y in range(0, h, 8))], rows

        wait_for(lambda: (lambda c: c is not None and c[0] and c[0][0] > 100)(lit_columns()), "the resized picture")
        lit, rows = lit_columns()
        picture_width = height * 4 / 3
        self.assertAlmostEqual(len(lit), picture_width, delta=2)
        self.assertEqual(lit, list(range(lit[0], lit[0] + len(lit))))  # one block, no holes
        self.assertAlmostEqual(lit[0], (width - picture_width) / 2, delta=2)  # the bars alike
        middle = width // 2
        black = [y for y in range(height) if rows[y][middle] == (0, 0, 0)]
        self.assertLessEqual(len(black), 1, "the whole height is picture, within a pixel of rounding")
        self.type_key("q")
        program.communicate(timeout=TIMEOUT)
        self.assertEqual(program.returncode, 0)

    def test_closing_the_window_mid_render_exits_cleanly(self):
        scene = os.path.join(self.work, "heavy.scn")
        heavy_scene(scene)
        program = self.start(["-i", scene], self.work)
        self.assertEqual(self.x11_window("close", self.window_id()), 0)
        self.assert_ends_as_escape(program, self.work)

    def test_the_window_answers_while_a_long_render_runs(self):
        # Each group of rows takes seconds between the renderer's key polls;
        # the window still answers the window manager's pings all along, and
        # a close still ends the render at the next poll, as Escape does.
        scene = os.path.join(self.work, "slow.scn")
        slow_scene(scene)
        program = self.start(["-s", "320x200", "-i", scene], self.work, LUMO16_THREADS="1")
        window = self.window_id()
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            self.assertEqual(self.x11_window("ping", window), 0)
            self.xdotool("windowsize", window, "700", "500")
            time.sleep(0.2)
        with open(os.path.join(self.work, "logfile.log")) as f:
            self.assertNotIn("rendering done", f.read())  # still rendering
        self.assertEqual(self.x11_window("close", window), 0)
        self.assert_ends_as_escape(program, self.work)

    def test_interrupt_and_terminate_end_the_process_by_the_signal(self):
        scene = os.path.join(self.work, "heavy.scn")
        heavy_scene(scene)
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                program = self.start(["-i", scene], self.work)
                self.window_id()
                program.send_signal(sig)
                program.communicate(timeout=TIMEOUT)
                self.assertEqual(program.returncode, -sig)


class NoDisplayTest(unittest.TestCase):
    """DISPLAY names an X server that is not there."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumo16-nodisplay-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_an_explicit_window_is_refused(self):
        result = subprocess.run([LUMO16, "-i", TWO_BALLS], cwd=self.work, capture_output=True, text=True,
                                env=base_env(DISPLAY=free_display(), LUMO16_DISPLAY="window", **SDL_ENV), timeout=TIMEOUT)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^lumo16: LUMO16_DISPLAY=window: no display to show a window on \(.*\)\n$")
        with open(os.path.join(self.work, "logfile.log")) as f:
            self.assertNotIn("initializing graphics", f.read())  # refused before the screen is touched

    def test_the_automatic_choice_takes_the_terminal(self):
        run = TerminalRun(self.work, TWO_BALLS, extra_env={"DISPLAY": free_display(), "LUMO16_DISPLAY": None, **SDL_ENV})
        run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
        self.assertIn("\u2580".encode(), run.output)  # the picture is on the terminal
        run.type(b"q")
        status, err = run.finish()
        self.assertEqual(status, 0, err)


# A shell's job control in a few lines: lumo16 in a process group of its
# own, the terminal's foreground group, under a parent in the same session,
# so that Ctrl+Z stops it (an orphaned group would not stop). Prints the
# child's pid, then ends as the child does.
JOB_CONTROL = r"""
import os, signal, sys, time
tty = int(sys.argv[1])
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    while os.tcgetpgrp(tty) != os.getpid():
        time.sleep(0.005)
    os.execv(sys.argv[2], sys.argv[2:])
os.setpgid(child, child)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.tcsetpgrp(tty, child)
print(child, flush=True)
while True:
    _, status = os.waitpid(child, os.WUNTRACED)
    if os.WIFSIGNALED(status):
        sys.exit(128 + os.WTERMSIG(status))
    if os.WIFEXITED(status):
        sys.exit(os.WEXITSTATUS(status))
"""


class TerminalRun:
    """lumo16 with a pseudo-terminal as its controlling terminal and the
    scene on standard input."""

    def __init__(self, work, scene, args=(), keys=None, rows=24, cols=80, ignored=(), job_control=False,
                 stderr_on_terminal=False, extra_env=None, stderr_file=None, trickle=None):
        """`trickle`: chunks of the scene, sent through a pipe a tenth of
        a second apart instead of the file `scene`."""
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.mode_before = termios.tcgetattr(self.slave)
        env = base_env(LUMO16_DISPLAY="terminal", LUMO16_SCREENSHOT="shot", TERM="xterm-256color")
        if keys is not None:
            env["LUMO16_KEYS"] = keys
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        slave = self.slave

        def become_session_leader():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # no core files from the crash cases
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)

        if trickle is None:
            self.scene = open(scene, "rb")
        else:
            read_end, write_end = os.pipe()
            self.scene = os.fdopen(read_end, "rb")

            def send():
                with os.fdopen(write_end, "wb") as pipe:
                    for chunk in trickle:
                        pipe.write(chunk)
                        pipe.flush()
                        time.sleep(0.1)
            threading.Thread(target=send, daemon=True).start()
        self.work = work
        command = [LUMO16] + list(args)
        if job_control:
            command = [sys.executable, "-c", JOB_CONTROL, str(slave)] + command
        stderr = slave if stderr_on_terminal else subprocess.PIPE
        if stderr_file:
            stderr = open(stderr_file, "wb")
        self.process = subprocess.Popen(command, cwd=work, env=env, stdin=self.scene,
                                        stdout=subprocess.PIPE, stderr=stderr,
                                        preexec_fn=become_session_leader, pass_fds=[slave])
        if stderr_file:
            stderr.close()
        self.pid = int(self.process.stdout.readline()) if job_control else self.process.pid
        self.output = b""

    def state(self):
        """The process state letter from /proc: T while stopped."""
        with open(f"/proc/{self.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def pump(self, quiet=0.0):
        """Reads what the program wrote; with `quiet`, until nothing more comes for that many seconds."""
        while select.select([self.master], [], [], quiet)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def wait_for(self, predicate, what):
        def check():
            self.pump()
            return predicate()
        wait_for(check, what)

    def shot(self, n):
        return os.path.join(self.work, f"shot-{n}.png")

    def type(self, data):
        os.write(self.master, data)

    def press(self, data, shot, what):
        """Types a key and waits until the program waits again (screenshot `shot`)."""
        self.type(data)
        self.wait_for(lambda: os.path.exists(self.shot(shot)), what)

    def finish(self):
        deadline = time.monotonic() + TIMEOUT
        while self.process.poll() is None and time.monotonic() < deadline:
            self.pump()
            time.sleep(0.02)
        out, err = self.process.communicate(timeout=5)
        # The pseudo-terminal hands the last bytes on a moment after the
        # process has ended (later still on a loaded machine).
        self.pump(quiet=0.2)
        err = err or b""
        self.mode_after = termios.tcgetattr(self.slave)
        self.scene.close()
        os.close(self.master)
        os.close(self.slave)
        return self.process.returncode, err.decode()


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumo16-terminal-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def assert_quits_cleanly(self, run):
        run.type(b"q")
        status, err = run.finish()
        self.assertEqual(status, 0, err)
        self.assertEqual(run.mode_after, run.mode_before)

    def test_draws_takes_d_and_q_and_restores_the_terminal(self):
        run = TerminalRun(self.work, TWO_BALLS)
        run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
        self.assertIn(b"\x1b[?1049h", run.output)  # its own screen
        self.assertIn(b"\x1b[38;2;", run.output)   # 24-bit colour
        self.assertIn("\u2580".encode(), run.output)  # half blocks
        drawn = len(run.output)
        run.type(b"d")
        run.wait_for(lambda: os.path.exists(run.shot(2)), "the screenshot after d")
        self.assertGreater(len(run.output), drawn)  # the dithered cells were drawn
        run.type(b"q")
        status, err = run.finish()
        self.assertEqual(status, 0, err)
        self.assertEqual(run.mode_after, run.mode_before)
        self.assertTrue(run.output.endswith(b"\x1b[?1049l"), run.output[-40:])
        reference = headless_shots(self.work, "d q")
        for n in (1, 2):
            self.assertTrue(same_file(run.shot(n), os.path.join(reference, f"shot-{n}.png")), f"shot {n}")

    def test_extended_keys_and_escape_from_the_terminal(self):
        # An arrow key and Alt+d (each 0 and a scan code) do nothing; a
        # lone Escape quits.
        run = TerminalRun(self.work, TWO_BALLS)
        run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
        run.press(b"\x1b[A", 2, "the screenshot after the arrow")
        run.press(b"\x1bd", 3, "the screenshot after Alt+d")
        run.type(b"\x1b")
        status, err = run.finish()
        self.assertEqual(status, 0, err)
        self.assertFalse(os.path.exists(run.shot(4)))
        self.assertTrue(same_file(run.shot(1), run.shot(3)))  # not dithered
        self.assertEqual(run.mode_after, run.mode_before)

    def test_fatal_signals_restore_the_terminal(self):
        # Every signal that ends the process by default, crashes too: the
        # terminal comes back first, and the process ends by that signal.
        scene = os.path.join(self.work, "heavy.scn")
        heavy_scene(scene)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
                    signal.SIGPIPE, signal.SIGALRM, signal.SIGSEGV, signal.SIGABRT, signal.SIGRTMIN + 2):
            with self.subTest(signal=sig):
                run = TerminalRun(self.work, scene)
                run.wait_for(lambda: b"\x1b[?1049h" in run.output, "the terminal to be taken over")
                self.assertNotEqual(termios.tcgetattr(run.slave), run.mode_before)
                run.process.send_signal(sig)
                status, err = run.finish()
                self.assertEqual(status, -sig)
                self.assertEqual(run.mode_after, run.mode_before)
                self.assertTrue(run.output.endswith(b"\x1b[?1049l"))

    def test_a_signal_ignored_at_start_stays_ignored(self):
        run = TerminalRun(self.work, TWO_BALLS, ignored=(signal.SIGUSR1,))
        run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
        run.process.send_signal(signal.SIGUSR1)
        run.press(b"d", 2, "the screenshot after d")
        self.assert_quits_cleanly(run)

    def test_stop_and_continue_give_the_terminal_back_and_take_it_again(self):
        run = TerminalRun(self.work, TWO_BALLS, job_control=True)
        run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
        os.kill(run.pid, signal.SIGTSTP)
        run.wait_for(lambda: run.state() == "T", "the program to stop")
        run.pump(quiet=0.2)
        self.assertEqual(termios.tcgetattr(run.slave), run.mode_before)  # the shell's terminal again
        self.assertTrue(run.output.endswith(b"\x1b[?1049l"), run.output[-40:])
        stopped_at = len(run.output)
        os.kill(run.pid, signal.SIGCONT)
        run.wait_for(lambda: b"\x1b[?1049h" in run.output[stopped_at:] and
                     "\u2580".encode() in run.output[stopped_at:], "the picture drawn again")
        self.assertNotEqual(termios.tcgetattr(run.slave), run.mode_before)  # raw again
        run.press(b"d", 2, "the screenshot after d")  # and keys are read again
        self.assert_quits_cleanly(run)

    def test_tiny_terminals_get_a_picture_that_fits(self):
        # One row, and fewer columns than the status line needs: the picture
        # stays inside the terminal, and the status line is left out. It
        # is 35 columns wide: it comes at 35 and not at 34, and then the
        # picture keeps to the rows above it.
        for rows, cols, status_line in ((1, 80, False), (3, 20, False), (1, 1, False), (2, 34, False),
                                        (2, 35, True), (24, 80, True)):
            with self.subTest(rows=rows, cols=cols):
                work = os.path.join(self.work, f"{rows}x{cols}")
                os.mkdir(work)
                run = TerminalRun(work, TWO_BALLS, rows=rows, cols=cols)
                run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
                run.type(b"q")
                status, err = run.finish()
                self.assertEqual(status, 0, err)
                self.assertIn("\u2580".encode(), run.output)
                self.assertEqual(b"lumo16   d: dither   q or Esc: quit" in run.output, status_line)
                for row, col in re.findall(rb"\x1b\[(\d+);(\d+)H", run.output):
                    self.assertLessEqual(int(row), rows)
                    self.assertLessEqual(int(col), cols)
                picture_rows = [int(row) for row in re.findall(rb"\x1b\[(\d+);\d+H\x1b\[38;2;", run.output)]
                self.assertLessEqual(max(picture_rows), rows - 1 if status_line else rows)

    def test_standard_error_waits_until_the_terminal_is_given_back(self):
        # logfile.log cannot be opened, so the log goes to standard error,
        # here the terminal: none of it over the picture, all of it after,
        # once, in order, whichever way the terminal is given back.
        endings = (("q", b"rendering done\r\nrestoring text mode\r\n"),
                   (signal.SIGTERM, b"rendering done\r\n"),
                   (signal.SIGTSTP, b""))  # written at the stop, before fg
        for ending, tail in endings:
            with self.subTest(ending=ending):
                work = os.path.join(self.work, str(ending))
                os.makedirs(os.path.join(work, "logfile.log"))
                run = TerminalRun(work, TWO_BALLS, stderr_on_terminal=True, job_control=ending == signal.SIGTSTP)
                run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
                run.pump(quiet=0.2)
                before, shown = run.output.split(b"\x1b[?1049h", 1)
                self.assertIn(b"failed to open log file", before)
                self.assertNotIn(b"rendering done", shown)
                if ending == "q":
                    run.type(b"q")
                elif ending == signal.SIGTERM:
                    run.process.send_signal(ending)
                else:
                    os.kill(run.pid, signal.SIGTSTP)
                    run.wait_for(lambda: run.output.endswith(b"\x1b[?1049lrendering done\r\n"),
                                 "the held lines at the stop")
                    stopped_at = len(run.output)
                    os.kill(run.pid, signal.SIGCONT)
                    run.wait_for(lambda: b"\x1b[?1049h" in run.output[stopped_at:], "the picture again")
                    os.kill(run.pid, signal.SIGTERM)
                run.finish()
                self.assertEqual(run.output.rsplit(b"\x1b[?1049l", 1)[1], tail)
                self.assertEqual(run.output.count(b"rendering done"), 1)

    def test_standard_error_to_a_file_is_written_while_the_picture_is_shown(self):
        # Only a terminal's lines are held back: a file gets them at once.
        os.makedirs(os.path.join(self.work, "logfile.log"))
        scene = os.path.join(self.work, "unknown.scn")
        with open(TWO_BALLS) as f, open(scene, "w") as out:
            out.write(f.read() + "x 1 2 3 4 5 6 7 8 9\n")
        errors = os.path.join(self.work, "errors.txt")
        run = TerminalRun(self.work, scene, stderr_file=errors)
        run.wait_for(lambda: os.path.exists(run.shot(1)), "the first screenshot")
        with open(errors) as f:
            written = f.read()
        self.assertIn("unknown type: x\n", written)
        self.assertTrue(written.endswith("rendering done\n"), written)
        self.assert_quits_cleanly(run)

    def test_a_scene_slow_to_read_shows_its_progress_on_the_terminal_only(self):
        # Ten chunks of 1024 lines over a second: the
        # progress shows on the terminal's own line, then goes; nothing
        # reaches standard error or the log.
        with open(TWO_BALLS, "rb") as f:
            scene = f.read()
        line = b"s 0 0 0  0.1  1 1 1  10 0\n"
        run = TerminalRun(self.work, None, args=["-s", "640x480"], trickle=[scene] + [line * 1024] * 10)
        status, err = run.finish()
        self.assertEqual(status, 1)
        self.assertEqual(err, "currently only 320-wide 8bpp modes supported\n")
        shown = re.findall(rb"\rlines of the scene read: (\d+)\x1b\[K", run.output)
        self.assertTrue(shown, run.output)
        self.assertEqual(shown, sorted(shown, key=int))
        self.assertTrue(run.output.endswith(b"\r\x1b[K"), run.output[-40:])
        with open(os.path.join(self.work, "logfile.log")) as f:
            self.assertNotIn("lines of the scene", f.read())

    def test_refused_size_leaves_the_terminal_untouched(self):
        run = TerminalRun(self.work, TWO_BALLS, args=["-s", "640x480"])
        status, err = run.finish()
        self.assertEqual(status, 1)
        self.assertEqual(err, "currently only 320-wide 8bpp modes supported\n")
        self.assertNotIn(b"\x1b[?1049h", run.output)
        self.assertEqual(run.mode_after, run.mode_before)


if __name__ == "__main__":
    LUMO16 = os.path.abspath(sys.argv[1])
    X11_WINDOW = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] else None
    unittest.main(argv=[sys.argv[0], "-v"])
