#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the .deb's changelog in Debian's format from CHANGELOG.md: an
entry for each release (its "## [VERSION] - DATE" heading), a star for each
of its items, prefixed with the kind of change it is.

Usage: debian_changelog.py CHANGELOG.md "NAME <ADDRESS>" OUTPUT
"""
import datetime
import email.utils
import re
import sys
import textwrap

RELEASE = re.compile(r"^## \[(?P<version>[^\]]+)\] - (?P<date>\d{4}-\d{2}-\d{2})\s*$")
KIND = re.compile(r"^### (?P<kind>.+?)\s*$")
ITEM = re.compile(r"^- (?P<text>.*)$")
WIDTH = 78


def releases(markdown):
    """(version, date, [item, ...]) for each release, newest first."""
    found = []
    kind = None
    for line in markdown.splitlines():
        if (release := RELEASE.match(line)):
            found.append((release["version"], release["date"], []))
            kind = None
        elif (heading := KIND.match(line)):
            kind = heading["kind"]
        elif found and kind and (item := ITEM.match(line)):
            found[-1][2].append(f"{kind}: {item['text']}")
        elif found and kind and found[-1][2] and line.startswith("  "):
            found[-1][2][-1] += " " + line.strip()
    return found


def entry(version, date, items, maintainer):
    when = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    lines = [f"lumo16 ({version}) unstable; urgency=medium", ""]
    for item in items:
        lines += textwrap.wrap(item.replace("`", ""), WIDTH, initial_indent="  * ", subsequent_indent="    ",
                               break_on_hyphens=False)
    lines += ["", f" -- {maintainer}  {email.utils.format_datetime(when)}", ""]
    return "\n".join(lines)


def main(source, maintainer, output):
    with open(source, encoding="utf-8") as f:
        found = releases(f.read())
    if not found:
        sys.exit(f"{source}: no release headings")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(entry(*release, maintainer) for release in found))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
