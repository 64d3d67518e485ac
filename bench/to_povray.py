#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Converts a lumo16 scene into an equivalent POV-Ray 3.7 scene: the same
camera angles, white point lights without fading, ambient 0.05, Phong
highlights with phong_size = the highlight power, mirror reflection,
max_trace_level 4. The scene rules (carried-over numbers, types by first
letter, the list order) are read as lumo16 reads them.

usage: bench/to_povray.py scene.scn > scene.pov
"""
import math
import struct
import sys

IMAGE_PLANE_DISTANCE = 2.5464790  # camera-space z of lumo16's image plane (half-height 1)


def f32(text):
    """A token as lumo16 reads it: atof, rounded to a 32-bit float."""
    digits = ""
    for ch in text:
        candidate = digits + ch
        try:
            float(candidate + ("0" if candidate[-1] in "eE+-." else ""))
            digits = candidate
        except ValueError:
            break
    try:
        value = float(digits)
    except ValueError:
        value = 0.0
    try:
        return struct.unpack("f", struct.pack("f", value))[0]
    except OverflowError:
        return math.copysign(math.inf, value)


def read(path):
    first, second, third = [0.0] * 3, [0.0] * 3, [0.0] * 3
    camera = None
    lights, objects = [], []
    with open(path, "rb") as f:
        for raw in f:
            line = raw.decode("latin-1")
            stripped = line.lstrip(" \t")
            if not stripped or stripped[0] in "#\n":
                continue
            tokens = [t for t in line.replace("\t", " ").replace("\n", " ").split(" ") if t]
            if not tokens:
                continue
            kind, numbers = tokens[0][0], [f32(t) for t in tokens[1:13]]

            def take(triple, start):
                for k in range(3):
                    if start + k < len(numbers):
                        triple[k] = numbers[start + k]

            take(first, 0)
            if kind == "l":
                if len(lights) < 16:
                    lights.append(list(first))
                continue
            if len(numbers) < 4:
                continue
            take(second, 4)
            if kind == "c":
                camera = (list(first), list(second))
                continue
            if len(numbers) < 9:
                continue
            material = (list(second), numbers[7], numbers[8])
            if kind == "s":
                objects.append(("sphere", list(first), numbers[3], material))
                continue
            take(third, 9)
            length = math.sqrt(sum(v * v for v in third))
            if length:
                third[:] = [v / length for v in third]
            if kind == "p":
                objects.append(("plane", list(first), list(third), material))
    return camera, lights, objects


def vec(v):
    return "<%.9g, %.9g, %.9g>" % tuple(v)


def finish(material):
    colour, power, reflectivity = material
    phong = "phong 1 phong_size %.9g" % power if power > 0 else "phong 0"
    reflection = "reflection %.9g" % reflectivity if reflectivity > 0 else ""
    return "pigment { rgb %s } finish { ambient 0.05 diffuse 1 %s %s }" % (vec(colour), phong, reflection)


def main():
    camera, lights, objects = read(sys.argv[1])
    width, height = (int(v) for v in (sys.argv[2] if len(sys.argv) > 2 else "320x240").split("x"))
    position, target = camera if camera else ([0, 0, 0], [0, 0, 1])
    out = ["#version 3.7;",
           "global_settings { assumed_gamma 1.0 max_trace_level 4 ambient_light rgb 1 }",
           "background { rgb 0 }",
           # POV-Ray's image plane spans `up` at the distance of `direction`.
           "camera { perspective location %s direction <0, 0, %.9g> up <0, 1, 0> right <%.9g, 0, 0> look_at %s }"
           % (vec(position), IMAGE_PLANE_DISTANCE / 2, width / height, vec(target))]
    for light in lights:
        out.append("light_source { %s color rgb 1 }" % vec(light))
    for obj in objects:
        if obj[0] == "sphere":
            out.append("sphere { %s, %.9g %s }" % (vec(obj[1]), abs(obj[2]), finish(obj[3])))
        else:
            normal = obj[2]
            distance = sum(n * p for n, p in zip(normal, obj[1]))
            out.append("plane { %s, %.9g %s }" % (vec(normal), distance, finish(obj[3])))
    print("\n".join(out))


if __name__ == "__main__":
    main()
