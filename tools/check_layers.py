#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every include of the program's own files runs one way down.

    app -> render -> trace, display -> scene -> base
    platform targets (host, dos, web) -> the adapter (vga), the console's
    key script (console) -> the seam's headers -> base

The core reaches the machine only through the seam's own headers
(platform/*.h); no target includes the core, and the emulated adapter and
the key script include no operating-system or library header, so every
target can use them.
Tests and benchmarks may include anything.

Usage: check_layers.py [ROOT]    (exit status 1 and one line per fault)
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

SEAM = "platform"  # the headers directly in platform/
# What each folder may include besides itself.
ALLOWED = {
    "base": [],
    "scene": ["base"],
    "trace": ["scene", "base"],
    "display": [SEAM, "base"],
    "render": ["trace", "display", "scene", SEAM, "base"],
    "app": ["render", "trace", "display", "scene", SEAM, "base"],
    SEAM: ["platform/vga", "platform/dos", "base"],  # platform.h picks the target's video pointer
    "platform/vga": [SEAM, "base"],
    "platform/console": [SEAM, "base"],
    "platform/host": ["platform/vga", "platform/console", SEAM, "base"],
    "platform/dos": [SEAM, "base"],
    "platform/web": ["platform/vga", "platform/console", SEAM, "base"],
}
# The layers every target shares.
SHARED_BY_TARGETS = ("platform/vga", "platform/console")
# Headers of the standard library the shared layers may use: nothing that
# ties them to one system.
PORTABLE_HEADERS = {
    "stdint.h", "stddef.h", "string.h", "stdlib.h", "math.h", "algorithm", "array", "cstdint",
    "cstddef", "cstring", "functional", "vector", "string", "sstream", "deque",
}


def layer_of(path):
    """The layer a file belongs to, or None for files outside the layers."""
    parts = path.split("/")
    if parts[0] != "platform":
        return parts[0] if parts[0] in ALLOWED and len(parts) > 1 else None
    if len(parts) == 2:
        return SEAM
    return "platform/" + parts[1]


def own_sources(root):
    for layer_dir in sorted({name.split("/")[0] for name in ALLOWED}):
        top = os.path.join(root, layer_dir)
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def faults(root):
    for path in own_sources(root):
        layer = layer_of(path)
        if layer is None:
            continue
        # The DOS target's own C library stands in for the system's headers.
        if path.startswith("platform/dos/libc/include/"):
            continue
        with open(os.path.join(root, path), encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, target = match.groups()
                where = f"{path}:{number}"
                if kind == "<":
                    if layer in SHARED_BY_TARGETS and target not in PORTABLE_HEADERS:
                        yield f"{where}: {layer}/, which every target shares, includes <{target}>, which is not portable"
                    continue
                target_layer = layer_of(target)
                if target_layer is None:
                    yield f"{where}: \"{target}\" is not in any layer"
                elif target_layer != layer and target_layer not in ALLOWED[layer]:
                    yield f"{where}: {layer}/ must not include {target} ({target_layer}/)"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(faults(root))
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} include(s) run against the layers", file=sys.stderr)
        return 1
    print("includes: every one runs down through the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
