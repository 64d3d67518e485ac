#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""LUMO16.COM at a 486's pace: DOSBox at cycles=fixed 30000 (about a
486DX2-66; the emulated time is then set by the instructions executed),
normal core, one DOSBox at a time. For each scene and size, the seconds
from the program's start to its first key wait (the render) and from d to
the next wait (one dither), via LUMO16_MARKER, for this LUMO16.COM and an
earlier one, interleaved, with the ratios.

usage: bench/dos_bench.py NEW.COM EARLIER [--runs N] [--new-dosbox DOSBOX]
  EARLIER: a LUMO16.COM, or a commit to build one from (git worktree)
  --new-dosbox: run NEW.COM in this DOSBox (the earlier one stays in
  Debian's), e.g. the one whose DOS runs in virtual 8086 mode under VCPI
  (tools/build_v86_dosbox.sh)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))
import dosbox_harness  # noqa: E402
from dosbox_harness import DosRun, wait_for  # noqa: E402

CYCLES = "fixed 30000"
SCENES = [(os.path.join(ROOT, "scenes", n), n[:-4].upper()[:8] + ".SCN")
          for n in sorted(os.listdir(os.path.join(ROOT, "scenes"))) if n.endswith(".scn")]
SCENES.append((os.path.join(ROOT, "bench", "scenes", "ten-objects.scn"), "TENOBJ.SCN"))
SIZES = ("320x200", "320x240")
POLL = 0.005


def build_earlier(commit, work):
    tree = os.path.join(work, "tree")
    subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", tree, commit], check=True,
                   capture_output=True)
    try:
        build = os.path.join(work, "build")
        subprocess.run(["cmake", "-S", tree, "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={tree}/cmake/dos-toolchain.cmake",
                        "-DCMAKE_BUILD_TYPE=MinSizeRel"], check=True, capture_output=True)
        subprocess.run(["cmake", "--build", build, "--target", "dos"], check=True, capture_output=True)
        com = os.path.join(work, "EARLIER.COM")
        shutil.copy(os.path.join(build, "LUMO16.COM"), com)
        return com
    finally:
        subprocess.run(["git", "-C", ROOT, "worktree", "remove", "--force", tree], capture_output=True)


def timed_run(com, scene_path, dos_name, size, dosbox=None):
    """Seconds to the first key wait, and from d to the next."""
    run = DosRun(f"-s {size} -i {dos_name}", files={dos_name: scene_path}, com=com, cycles=CYCLES, dosbox=dosbox)
    try:
        wait_for(lambda: run.file("READY.TXT") is not None, "the batch at LUMO16")
        started = time.monotonic()
        while run.blocks() < 1:
            time.sleep(POLL)
        render = time.monotonic() - started
        run.focus()
        run.xdotool("key", "--window", run.window, "d")
        pressed = time.monotonic()
        while run.blocks() < 2:
            time.sleep(POLL)
        dither = time.monotonic() - pressed
        run.xdotool("key", "--window", run.window, "q")
        run.finish()
        return render, dither
    finally:
        run.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("new")
    parser.add_argument("earlier")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--new-dosbox")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="lumo16-dos-bench-")
    try:
        earlier = args.earlier if os.path.isfile(args.earlier) else build_earlier(args.earlier, work)
        dosbox_harness.COM = os.path.abspath(args.new)
        print(f"DOSBox cycles={CYCLES}, normal core; medians of {args.runs} interleaved run(s); seconds"
              + (f"; the new one in {args.new_dosbox}" if args.new_dosbox else ""))
        print(f"{'scene':<14}{'size':<9}{'render':>8}{'earlier':>9}{'ratio':>7}{'dither':>9}{'earlier':>9}{'ratio':>7}")
        for scene_path, dos_name in SCENES:
            for size in SIZES:
                new, old = [], []
                for _ in range(args.runs):
                    old.append(timed_run(earlier, scene_path, dos_name, size))
                    new.append(timed_run(os.path.abspath(args.new), scene_path, dos_name, size, args.new_dosbox))
                nr, nd = (statistics.median(t[i] for t in new) for i in (0, 1))
                orr, od = (statistics.median(t[i] for t in old) for i in (0, 1))
                print(f"{dos_name:<14}{size:<9}{nr:8.2f}{orr:9.2f}{nr / orr:7.2f}{nd:9.2f}{od:9.2f}{nd / od:7.2f}",
                      flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
