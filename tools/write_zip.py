#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a zip whose bytes depend on the files' names and contents alone:
every entry dated DATE (midnight), marked as made on DOS, with no owner,
mode or extra times, in name order, so that two builds of one tree give
the same package.

Usage: write_zip.py OUTPUT YYYY-MM-DD PATH...   (paths relative to the
current folder; a folder brings everything under it)
"""
import os
import sys
import zipfile

MADE_ON_DOS = 0
DOS_DIRECTORY = 0x10
DOS_ARCHIVE = 0x20


def entries(paths):
    names = set()
    for path in paths:
        if os.path.isdir(path):
            for folder, _, files in os.walk(path):
                names.add(folder.replace(os.sep, "/") + "/")
                names.update(os.path.join(folder, name).replace(os.sep, "/") for name in files)
        else:
            names.add(path.replace(os.sep, "/"))
    return sorted(names)


def write_zip(output, date, paths):
    when = tuple(int(part) for part in date.split("-")) + (0, 0, 0)
    with zipfile.ZipFile(output + ".part", "w") as package:
        for name in entries(paths):
            info = zipfile.ZipInfo(name, when)
            info.create_system = MADE_ON_DOS
            if name.endswith("/"):
                info.external_attr = DOS_DIRECTORY
                package.writestr(info, b"")
            else:
                info.external_attr = DOS_ARCHIVE
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(name, "rb") as f:
                    package.writestr(info, f.read(), compresslevel=9)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    write_zip(sys.argv[1], sys.argv[2], sys.argv[3:])
