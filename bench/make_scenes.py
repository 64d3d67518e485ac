#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the benchmark scenes into a folder (default build/bench-scenes):

  flake-820.scn, flake-7381.scn  a recursive fractal of mirror spheres over a floor
  grid-100.scn, grid-1000.scn, grid-10000.scn
                                 random spheres on a plane, three lights
  lights-16.scn                  a few spheres lit by sixteen lights
  showcase.scn                   the small twoballs scene

Scenes are made from a fixed seed, so every run gets the same files.
usage: bench/make_scenes.py [folder]
"""
import math
import os
import random
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def flake(levels):
    """A sphere with nine children a third its size, recursively."""
    lines = ["# sphereflake", "camera 2.6 2.2 -3.4  45  0 0.4 0", "light -6 9 -6", "light 6 6 -8", "light 0 10 5"]
    directions = []
    for i in range(6):  # a ring of six and three above
        a = i * math.pi / 3
        directions.append((math.cos(a), 0.0, math.sin(a)))
    for i in range(3):
        a = i * 2 * math.pi / 3 + math.pi / 6
        directions.append((math.cos(a) * 0.5, math.sqrt(0.75), math.sin(a) * 0.5))

    def place(centre, radius, level):
        lines.append(f"s {centre[0]:.6f} {centre[1]:.6f} {centre[2]:.6f}  {radius:.6f}  0.7 0.72 0.8  60 0.6")
        if level == 0:
            return
        child = radius / 3
        for d in directions:
            place(tuple(centre[k] + d[k] * (radius + child) for k in range(3)), child, level - 1)

    place((0.0, 0.0, 0.0), 1.0, levels)
    lines.append("p 0 -1 0  0  0.5 0.5 0.45  0 0.3  0 1 0")
    return lines


def grid(count, seed):
    rnd = random.Random(seed)
    side = math.sqrt(count) * 1.2
    lines = [f"# {count} random spheres on a plane",
             f"camera 0 {side * 0.55:.3f} {-side * 0.9:.3f}  45  0 0 {side * 0.1:.3f}",
             f"light {-side:.3f} {side:.3f} {-side:.3f}", f"light {side:.3f} {side * 0.8:.3f} {-side * 0.5:.3f}",
             f"light 0 {side * 1.5:.3f} {side:.3f}"]
    for _ in range(count):
        r = rnd.uniform(0.15, 0.5)
        x, z = rnd.uniform(-side / 2, side / 2), rnd.uniform(-side / 2, side / 2)
        col = [rnd.uniform(0.1, 1) for _ in range(3)]
        lines.append(f"s {x:.4f} {r:.4f} {z:.4f}  {r:.4f}  {col[0]:.3f} {col[1]:.3f} {col[2]:.3f}  "
                     f"{rnd.choice([0, 10, 40])} {rnd.choice([0, 0, 0.3])}")
    lines.append("p 0 0 0  0  0.6 0.6 0.6  0 0.2  0 1 0")
    return lines


def sixteen_lights():
    lines = ["# sixteen lights", "camera 0 3 -8  45  0 0.8 0"]
    for i in range(16):
        a = i * 2 * math.pi / 16
        lines.append(f"light {6 * math.cos(a):.3f} {4 + (i % 4):.3f} {6 * math.sin(a) - 2:.3f}")
    for i, x in enumerate((-2.5, 0, 2.5)):
        lines.append(f"s {x} 1 0  1  {0.3 + 0.3 * i:.2f} 0.4 {0.9 - 0.3 * i:.2f}  30 0.3")
    lines.append("p 0 0 0  0  0.5 0.5 0.5  0 0.2  0 1 0")
    return lines


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench-scenes")
    os.makedirs(out, exist_ok=True)
    scenes = {
        "flake-820": flake(3),
        "flake-7381": flake(4),
        "grid-100": grid(100, 1),
        "grid-1000": grid(1000, 2),
        "grid-10000": grid(10000, 3),
        "lights-16": sixteen_lights(),
    }
    for name, lines in scenes.items():
        with open(os.path.join(out, name + ".scn"), "w") as f:
            f.write("\n".join(lines) + "\n")
    shutil.copy(os.path.join(ROOT, "scenes", "twoballs.scn"), os.path.join(out, "showcase.scn"))
    print(out)


if __name__ == "__main__":
    main()
