#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""LUMO16.COM's first instructions must run on an 8086 and a 286, so that
such a PC is told it needs a 386 instead of hanging: from the entry up to
the point where the CPU is known to be a 386 (cpu_is_386, crt0.S), no
instruction newer than the 8086's may appear, nor a jump those CPUs would
take elsewhere. DOSBox has no 8086 or 286, so the code itself is read.

usage: start_code_test.py BUILD_DIR   (the dos preset's build)
"""
import os
import re
import subprocess
import sys
import unittest

BUILD = None
# First bytes that are no 8086 instruction: 0F (two-byte opcodes, among
# them the 386's near conditional jumps), 60-6F (PUSHA, BOUND, FS/GS, the
# operand and address size prefixes, PUSH immediate, IMUL, INS/OUTS),
# C0/C1 (shifts by an immediate), C8/C9 (ENTER, LEAVE).
NOT_8086 = {0x0F, *range(0x60, 0x70), 0xC0, 0xC1, 0xC8, 0xC9}
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$")


def symbol(elf, name):
    out = subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    raise AssertionError(f"{name} is not in {elf}")


def instructions(elf, start, stop):
    out = subprocess.run(["objdump", "-d", "-m", "i8086", f"--start-address={start}", f"--stop-address={stop}",
                          elf], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        m = INSTRUCTION.match(line)
        if m:
            found.append((int(m.group(1), 16), bytes.fromhex(m.group(2).replace(" ", "")), m.group(3)))
    return found


class StartCodeTest(unittest.TestCase):
    def test_the_cpu_check_is_8086_code(self):
        elf = os.path.join(BUILD, "lumo16.elf")
        start, checked = symbol(elf, "_start"), symbol(elf, "cpu_is_386")
        code = instructions(elf, start, checked)
        self.assertGreater(len(code), 10)
        for address, raw, text in code:
            self.assertNotIn(raw[0], NOT_8086, f"{address:04x}: {text} is not 8086 code")


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
