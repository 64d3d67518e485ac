#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process figures of headless runs: wall time (median of several runs)
and peak resident memory, with and without screenshots and dithering.

usage: bench/measure_run.py path/to/lumo16 [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(binary, scene, size, keys, screenshots):
    """Wall seconds and peak RSS in KiB (from /usr/bin/time, which execs
    lumo16 without inheriting this interpreter's memory)."""
    env = dict(os.environ, LUMO16_DISPLAY="none", LUMO16_KEYS=keys)
    with tempfile.TemporaryDirectory() as work:
        if screenshots:
            env["LUMO16_SCREENSHOT"] = os.path.join(work, "shot")
        rss_file = os.path.join(work, "rss")
        command = [binary, "-s", size, "-i", scene]
        if os.path.exists("/usr/bin/time"):
            command = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + command
        start = time.perf_counter()
        subprocess.run(command, cwd=work, env=env, check=True)
        elapsed = time.perf_counter() - start
        rss = int(open(rss_file).read().split()[-1]) if os.path.exists(rss_file) else 0
        return elapsed, rss


def main():
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    scene = os.path.join(ROOT, "scenes", "twoballs.scn")
    cases = [
        ("render, q, no screenshots", "q", False),
        ("render, q, one screenshot", "q", True),
        ("render, d, q, two screenshots", "d q", True),
    ]
    times = {name: [] for name, _, _ in cases}
    peak_kib = 0
    for _ in range(runs):  # interleaved, so that drift hits every case alike
        for name, keys, shots in cases:
            elapsed, rss = run(binary, scene, "320x240", keys, shots)
            times[name].append(elapsed)
            peak_kib = max(peak_kib, rss)
    print(f"{runs} interleaved runs each, median wall time, twoballs at 320x240")
    for name, _, _ in cases:
        print(f"  {name:34s} {statistics.median(times[name]) * 1000:8.1f} ms")
    print(f"peak RSS of any run: {peak_kib / 1024:.1f} MiB" if peak_kib else "peak RSS: no /usr/bin/time")


if __name__ == "__main__":
    main()
