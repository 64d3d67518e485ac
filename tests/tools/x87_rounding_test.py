#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""On the x87 every float the tracer makes is rounded to 32 bits, as on the
other targets. The compiler turns (float)((double)a op b), a and b floats,
into one float operation (and (float)sqrt((double)a) into sqrtf(a)), and
the x87 leaves its result at the precision of
its registers until it goes through memory; so each such operation must go
straight into stored_float, whose empty asm makes the store happen. This
test compiles every source of a build (its compile_commands.json) as that
build does, and reads the optimised code the compiler keeps: a float made
by an operation on floats that is used before that store, or a float made
from a 32-bit integer, fails it.

The box tests of the index (index_box.h, index_box.cpp) are free to work in wider floats: they only
choose which subtrees are visited, and their margins hold more than the
last bit. So is the heuristic that shapes the tree (index_sah.cpp and the
headers of its search, sah_search.h and sah_boxes.h): its boxes only choose
where a node splits.

usage: x87_rounding_test.py BUILD_DIR [BUILD_DIR ...]
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

BUILDS = []
WIDER_FLOATS_ALLOWED = ("trace/index/index_box.h", "trace/index/index_box.cpp",  # the box tests
                        "trace/index/index_sah.cpp", "trace/index/sah_search.h",  # and the tree's shape
                        "trace/index/sah_boxes.h")
LOCATION = re.compile(r"\[([^\[\]:]+):\d+:\d+\] ")
SSA = r"[A-Za-z_.$0-9]*_\d+(?:\(D\))?"
# An arithmetic operation, or a float function the compiler works out
# inline (sqrtf on the x87); the absolute value and the sign are exact.
FLOAT_OPERATION = re.compile(rf"^\s+({SSA}) = (?:\S+ [-+*/] \S+|(?:__builtin_|\.)(?!fabsf|copysignf|ABS)\w+ \(.*\));$")
FROM_INTEGER = re.compile(rf"^\s+({SSA}) = \(float\) ({SSA});$")
WIDE_INTEGERS = ("int", "unsigned int", "long int", "long unsigned int", "long long int",
                 "long long unsigned int")


def declarations(body):
    """SSA name -> type, from the declarations at the head of a function."""
    types = {}
    head = body.split("<bb ", 1)[0]
    for match in re.finditer(r"^  ([a-z][a-z ]*?) (\S+);$", head, re.M):
        types[match.group(2)] = match.group(1)
    return types


def unrounded_floats(dump):
    """(function, line) for each float not rounded before it is used."""
    found = []
    for function in re.split(r"\n;; Function ", dump)[1:]:
        name = function.split(" ", 1)[0]
        types = declarations(function)
        located = function.split("\n")
        lines = [LOCATION.sub("", line) for line in located]
        for n, line in enumerate(lines):
            operation = FLOAT_OPERATION.match(line)
            where = LOCATION.search(located[n])
            if where and where.group(1).endswith(WIDER_FLOATS_ALLOWED):
                continue
            if operation and types.get(operation.group(1).replace("(D)", "")) == "float":
                if not rounded_at_once(lines, n, operation.group(1)):
                    found.append((name, line.strip()))
            conversion = FROM_INTEGER.match(line)
            if conversion and types.get(conversion.group(2).replace("(D)", "")) in WIDE_INTEGERS:
                found.append((name, line.strip()))
    return found


def rounded_at_once(lines, n, value):
    """The value's one use is a store to a variable that an asm then reads,
    or a join of such values (# v = PHI <...>) whose own use is."""
    body = next(k for k, line in enumerate(lines) if "<bb " in line)
    uses = [k for k in range(body, len(lines))
            if k != n and re.search(rf"(?<![\w.$]){re.escape(value)}\b", lines[k])]
    if len(uses) != 1 or uses[0] + 1 >= len(lines):
        return False
    join = re.match(rf"^\s+# ({SSA}) = PHI <", lines[uses[0]])
    if join:
        return rounded_at_once(lines, uses[0], join.group(1))
    store = re.match(rf"^\s+(\w+) = {re.escape(value)};$", lines[uses[0]])
    return bool(store) and lines[uses[0] + 1].strip().startswith("__asm__") and store.group(1) in lines[uses[0] + 1]


def compile_dumps(entry, work):
    """The optimised code of one source, compiled as the build compiles it."""
    arguments = shlex.split(entry["command"])
    if "-o" in arguments:
        at = arguments.index("-o")
        del arguments[at:at + 2]
    dump = os.path.join(work, "dump")
    subprocess.run(arguments + ["-o", os.devnull, f"-fdump-tree-optimized-lineno={dump}"], cwd=entry["directory"],
                   check=True, capture_output=True)
    with open(dump) as f:
        return f.read()


class X87RoundingTest(unittest.TestCase):
    def test_the_checker_finds_an_unrounded_float(self):
        dump = """
;; Function f (_Z1fff, funcdef_no=1)

float f (float a, float b, float c)
{
  float x;
  float _1;
  float _2;
  float _3;
  int _4;
  float _5;
  float _6;

  <bb 2> :
  _1 = a_6(D) - b_7(D);
  x = _1;
  __asm__("" : "=m" x : "m" x);
  _2 = a_6(D) * c_8(D);
  _3 = _2 + c_8(D);
  _5 = (float) _4;
  _6 = __builtin_sqrtf (a_6(D));
  return _3;
}
"""
        self.assertEqual(unrounded_floats(dump), [("f", "_2 = a_6(D) * c_8(D);"), ("f", "_3 = _2 + c_8(D);"),
                                                  ("f", "_5 = (float) _4;"),
                                                  ("f", "_6 = __builtin_sqrtf (a_6(D));")])

    def test_every_float_operation_is_rounded_where_it_is_made(self):
        for build in BUILDS:
            with open(os.path.join(build, "compile_commands.json")) as f:
                entries = [e for e in json.load(f) if e["file"].endswith(".cpp")]
            self.assertTrue(entries, build)
            with tempfile.TemporaryDirectory() as work:
                for entry in entries:
                    with self.subTest(build=build, source=os.path.relpath(entry["file"])):
                        self.assertEqual(unrounded_floats(compile_dumps(entry, work)), [])


if __name__ == "__main__":
    BUILDS = sys.argv[1:]
    if not BUILDS:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1])
