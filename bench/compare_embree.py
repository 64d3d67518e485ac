#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""lumo16's render on one core against a Whitted tracer with the same model
over Embree 3 (bench/embree_whitted.cpp, built as lumo16_embree where
Debian's libembree-dev is installed), interleaved in one run, on one pinned
core, in CPU seconds (medians).

  lumo16 render   the whole headless run on one thread (keys "q") less a run
                  that stops after reading and building its index
  Embree 1-ray    the tracer's own render time, every ray one at a time
  Embree packet-8 the same as Embree's documentation recommends: primary
                  rays of 4x2 pixels in coherent packets of eight, a
                  packet's shadow segments to each light and its mirrors'
                  segments in packets of eight

usage: bench/compare_embree.py build/release/lumo16 build/release/bench/lumo16_embree
                               [--runs N] [--core K] [scene ...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from pinned import run_pinned

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = ["showcase", "lights-16", "grid-100", "grid-1000", "grid-10000", "flake-820", "flake-7381"]


def lumo16_seconds(binary, scene, work, core, read_only=False):
    env = dict(os.environ, LUMO16_DISPLAY="none", LUMO16_KEYS="q", LUMO16_THREADS="1")
    size = "640x480" if read_only else "320x240"
    status, _, _, seconds = run_pinned([binary, "-s", size, "-i", scene], core, env=env, cwd=work)
    if status != (1 if read_only else 0):
        sys.exit(f"lumo16 failed on {scene} (status {status})")
    return seconds


def embree_seconds(binary, scene, work, core, packet):
    status, output, _, _ = run_pinned([binary, scene, "--packet", str(packet)], core, cwd=work)
    fields = output.split()
    if status != 0 or "render" not in fields:
        sys.exit(f"lumo16_embree failed on {scene} (status {status})")
    return float(fields[fields.index("render") + 1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("lumo16")
    parser.add_argument("embree")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--core", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("scenes", nargs="*", default=SCENES)
    args = parser.parse_intermixed_args()
    lumo16, embree = os.path.abspath(args.lumo16), os.path.abspath(args.embree)
    with tempfile.TemporaryDirectory(prefix="lumo16-embree-") as work:
        scene_dir = os.path.join(work, "scenes")
        subprocess.run([sys.executable, os.path.join(HERE, "make_scenes.py"), scene_dir], check=True,
                       capture_output=True)
        print(f"one pinned core (CPU {args.core}), CPU seconds, medians of {args.runs} interleaved runs")
        print("| scene | lumo16 render | Embree 1-ray render | Embree packet-8 render | lumo16 / packet-8 |")
        print("|---|---|---|---|---|")
        for name in args.scenes:
            scene = os.path.join(scene_dir, name + ".scn")
            t = {k: [] for k in ("whole", "read", "one", "eight")}
            for _ in range(args.runs):
                t["whole"].append(lumo16_seconds(lumo16, scene, work, args.core))
                t["read"].append(lumo16_seconds(lumo16, scene, work, args.core, read_only=True))
                t["one"].append(embree_seconds(embree, scene, work, args.core, 1))
                t["eight"].append(embree_seconds(embree, scene, work, args.core, 8))
            m = {k: statistics.median(v) for k, v in t.items()}
            render = max(m["whole"] - m["read"], 1e-4)
            print(f"| {name} | {render:.3f} | {m['one']:.3f} | {m['eight']:.3f} | {render / m['eight']:.2f} |",
                  flush=True)


if __name__ == "__main__":
    main()
