#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times lumo16 against POV-Ray 3.7 on the benchmark scenes, interleaved in
one run, and prints a table of medians and ratios.

For every scene and run, in turn:
  lumo16 1t/all  the whole headless process (LUMO16_DISPLAY=none, keys "q")
                 on one thread and on every core (LUMO16_THREADS)
  lumo16 read    the same up to the mode switch (-s 640x480: read, index, exit),
                 so that render alone = whole - read
  lumo16 no idx  the whole process with LUMO16_INDEX=off, one thread
  povray 1t      the whole process with one thread, and its own Trace Time
  povray all     the same with every thread
The one-thread runs are alone on one CPU (--core K, the last by default)
and timed in CPU seconds of the process; the runs on every core in wall
seconds.
POV-Ray renders the converted scene (bench/to_povray.py) at 320x240 without
antialiasing or output file. A second table gives lumo16's render on
1, 2, 4, 8 and all threads for the scaling scenes, and its speed-up.

usage: bench/compare_povray.py path/to/lumo16 [--runs N] [--no-index-runs N]
                               [--scaling-runs N] [--core K] [scene ...]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from pinned import run_pinned

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCENES = ["showcase", "lights-16", "grid-100", "grid-1000", "grid-10000", "flake-820", "flake-7381"]
SCALING_SCENES = ["flake-7381", "grid-10000"]
CORES = len(os.sched_getaffinity(0))


def timed(command, env=None, cwd=None):
    start = time.perf_counter()
    result = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True)
    return time.perf_counter() - start, result


def run(command, env=None, cwd=None, core=None):
    """Exit status, standard error and seconds: CPU seconds alone on `core`,
    or without one wall seconds."""
    if core is not None:
        status, _, stderr, seconds = run_pinned(command, core, env=env, cwd=cwd)
        return status, stderr, seconds
    seconds, result = timed(command, env=env, cwd=cwd)
    return result.returncode, result.stderr, seconds


def lumo16_run(binary, scene, work, index=True, read_only=False, threads=1, core=None):
    env = dict(os.environ, LUMO16_DISPLAY="none", LUMO16_KEYS="q", LUMO16_INDEX="on" if index else "off",
               LUMO16_THREADS=str(threads))
    size = "640x480" if read_only else "320x240"
    status, stderr, seconds = run([binary, "-s", size, "-i", scene], env=env, cwd=work, core=core)
    if status != (1 if read_only else 0):
        sys.exit(f"lumo16 failed on {scene}: {stderr}")
    return seconds


def povray_run(pov, work, threads, core=None):
    command = [shutil.which("povray"), "+I" + pov, "-F", "-D", "-A", "+W320", "+H240", "-V"]
    if threads:
        command.append(f"+WT{threads}")
    status, stderr, seconds = run(command, cwd=work, core=core)
    match = re.search(r"Trace Time:.*\(([0-9.]+) seconds\)", stderr)
    if status != 0 or not match:
        sys.exit(f"povray failed on {pov}: {stderr[-2000:]}")
    return seconds, float(match.group(1))


def peak_memory_kib(binary, scene, work, threads):
    """Peak resident memory of a whole run, from /usr/bin/time, or None."""
    if not os.path.exists("/usr/bin/time"):
        return None
    env = dict(os.environ, LUMO16_DISPLAY="none", LUMO16_KEYS="q", LUMO16_THREADS=str(threads))
    rss = os.path.join(work, "rss")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss, binary, "-i", scene], env=env, cwd=work,
                   capture_output=True, check=True)
    with open(rss) as f:
        return int(f.read().split()[-1])


def scaling_table(binary, scene_dir, work, runs):
    counts = sorted({c for c in (1, 2, 4, 8, CORES) if c <= CORES})
    print(f"\nlumo16's render (whole run less reading) by thread count; median of {runs} interleaved runs")
    print("| scene | " + " | ".join(f"{c} threads" for c in counts) + " | " +
          " | ".join(f"speed-up {c}" for c in counts[1:]) + " |")
    print("|" + "---|" * (1 + 2 * len(counts) - 1))
    for name in SCALING_SCENES:
        scene = os.path.join(scene_dir, name + ".scn")
        whole = {c: [] for c in counts}
        read = {c: [] for c in counts}
        for _ in range(runs):
            for c in counts:
                whole[c].append(lumo16_run(binary, scene, work, threads=c))
                read[c].append(lumo16_run(binary, scene, work, read_only=True, threads=c))
        render = {c: max(statistics.median(whole[c]) - statistics.median(read[c]), 1e-4) for c in counts}
        print(f"| {name} | " + " | ".join(f"{render[c]:.4f}" for c in counts) + " | " +
              " | ".join(f"{render[1] / render[c]:.1f}x" for c in counts[1:]) + " |")
        print(f"done scaling {name}", file=sys.stderr)
    memory = peak_memory_kib(binary, os.path.join(scene_dir, "grid-10000.scn"), work, CORES)
    if memory:
        print(f"\npeak resident memory, grid-10000 on {CORES} threads: {memory / 1024:.1f} MiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lumo16")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-index-runs", type=int, default=1)
    parser.add_argument("--scaling-runs", type=int, default=5)
    parser.add_argument("--core", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("scenes", nargs="*", default=SCENES)
    args = parser.parse_intermixed_args()
    binary = os.path.abspath(args.lumo16)
    have_povray = shutil.which("povray") is not None
    if not have_povray:
        print("povray is not installed (Debian: apt-get install povray); timing lumo16 alone\n")

    work = tempfile.mkdtemp(prefix="lumo16-bench-")
    scene_dir = os.path.join(work, "scenes")
    subprocess.run([sys.executable, os.path.join(HERE, "make_scenes.py"), scene_dir], check=True,
                   capture_output=True)
    rows = []
    for name in args.scenes:
        scene = os.path.join(scene_dir, name + ".scn")
        pov = os.path.join(scene_dir, name + ".pov")
        with open(pov, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "to_povray.py"), scene], stdout=f, check=True)
        keys = ("whole", "read", "whole_all", "read_all", "noindex", "pov1", "pov1_trace", "povn", "povn_trace")
        t = {k: [] for k in keys}
        for turn in range(args.runs):
            t["whole"].append(lumo16_run(binary, scene, work, core=args.core))
            t["read"].append(lumo16_run(binary, scene, work, read_only=True, core=args.core))
            t["whole_all"].append(lumo16_run(binary, scene, work, threads=CORES))
            t["read_all"].append(lumo16_run(binary, scene, work, read_only=True, threads=CORES))
            if turn < args.no_index_runs:
                t["noindex"].append(lumo16_run(binary, scene, work, index=False, core=args.core))
            if have_povray:
                whole, trace = povray_run(pov, work, 1, core=args.core)
                t["pov1"].append(whole)
                t["pov1_trace"].append(trace)
                whole, trace = povray_run(pov, work, 0)
                t["povn"].append(whole)
                t["povn_trace"].append(trace)
        m = {k: statistics.median(v) if v else float("nan") for k, v in t.items()}
        m["render"] = max(m["whole"] - m["read"], 1e-4)
        m["render_all"] = max(m["whole_all"] - m["read_all"], 1e-4)
        rows.append((name, m))
        print(f"done {name}", file=sys.stderr)

    print(f"median of {args.runs} interleaved runs (index off: {args.no_index_runs}); one thread: CPU seconds "
          f"alone on CPU {args.core}; 'all' ({CORES} threads): wall seconds")
    header = ("scene", "lumo16 1t", "render 1t", "lumo16 all", "render all", "no index 1t", "pov 1t",
              "trace 1t", "pov all", "trace all", "trace 1t/render 1t", "lumo16 1t/trace 1t",
              "trace all/lumo16 all", "no index/index")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for name, m in rows:
        values = [m["whole"], m["render"], m["whole_all"], m["render_all"], m["noindex"], m["pov1"],
                  m["pov1_trace"], m["povn"], m["povn_trace"], m["pov1_trace"] / m["render"],
                  m["whole"] / m["pov1_trace"], m["povn_trace"] / m["whole_all"], m["noindex"] / m["whole"]]
        print("| " + name + " | " + " | ".join(f"{v:.3f}" for v in values) + " |")
    if args.scaling_runs > 0:
        scaling_table(binary, scene_dir, work, args.scaling_runs)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
