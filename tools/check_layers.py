#!/usr/bin/env python3
"""Checks that every include of the program's own files runs one way down.

    app -> render -> trace, display -> scene -> base
    platform targets (host, dos, web) -> the adapter (vga) -> the seam's headers -> base

The core reaches the machine only through the seam's own headers
(platform/*.h); no target includes the core, and the emulated adapter
includes no operating-system or library header, so every target can use it.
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
    "platform/host": ["platform/vga", SEAM, "base"],
    "platform/dos": [SEAM, "base"],
    "platform/web": ["platform/vga", SEAM, "base"],
}
# Headers of the standard library the adapter may use: nothing that ties it
# to one system.
PORTABLE_HEADERS = {
    "stdint.h", "stddef.h", "string.h", "stdlib.h", "math.h", "algorithm", "array", "cstdint",
    "cstddef", "cstring", "functional", "vector",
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
                    if layer == "platform/vga" and target not in PORTABLE_HEADERS:
                        yield f"{where}: the emulated adapter includes <{target}>, which is not portable"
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
