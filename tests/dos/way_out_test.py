# SPDX-License-Identifier: MIT
"""How LUMO16.COM ends, in DOSBox: every way out (q, Escape, an error,
Ctrl+C while a scene is typed, and under a memory manager a CPU fault
inside the program) leaves DOS's memory as it found it (MEM before and
after the same) and the text mode back; the checks at start refuse a PC
the program cannot run on before the screen is touched; DOS's clock keeps
time through a long render. Run by dosbox_test.py, in both DOSBoxes."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_harness  # noqa: E402
from dosbox_harness import FULL_LOG, WORKERS, dos_text, driven_run  # noqa: E402

MEM_AROUND = {"before": ["MEM > C:\\MEMB.TXT"], "after": ["MEM > C:\\MEMA.TXT", "TEXTINFO"]}
FAULT_STATUS = 3
NO_VCPI = ("lumo16: the CPU runs in virtual 8086 mode, and no VCPI is offered there\n"
           "(a Windows DOS box, or a memory manager loaded with NOVCPI); load the memory\n"
           "manager with VCPI, or boot without one\n")
SMALL_BLOCK = ("lumo16: DOS gave the program less than the 64 KiB of memory it needs;\n"
               "load it low (not with LOADHIGH), or free some conventional memory\n")
# DOSBox has 632 KiB free: this leaves the program less than 64 (and
# enough to load it), as a small upper memory block would.
LOW_MEMORY = "LOADFIX -578 LUMO16"
# Machine code put at the start of the render: an invalid opcode (UD2),
# and a selector no descriptor has loaded into DS (a general protection
# fault, vector 13 with an error code, which the 8259's IRQ 5 shares when
# its vectors start at 08h). DOSBox 0.74 runs a page fault's handler in a
# loop of its own until it returns, so a page fault is not tried there.
FAULTS = {6: bytes.fromhex("0f0b"), 13: bytes.fromhex("b8f87f" "8ed8")}
SLOW_CYCLES = "fixed 10000"  # a slow 386: a render of many seconds


def patched_com(folder, vector):
    """LUMO16.COM with the render's first instructions replaced by a fault."""
    elf = os.path.join(os.path.dirname(dosbox_harness.COM), "lumo16.elf")
    symbols = subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout
    address = next(int(f[0], 16) for f in map(str.split, symbols.splitlines())
                   if len(f) == 3 and f[2].startswith("_Z18render_progressive"))
    with open(dosbox_harness.COM, "rb") as f:
        image = bytearray(f.read())
    code = FAULTS[vector]
    image[address - 0x100:address - 0x100 + len(code)] = code
    path = os.path.join(folder, f"FAULT{vector}.COM")
    with open(path, "wb") as f:
        f.write(image)
    return path


def quit_with(key):
    def drive(run):
        run.press_at(1, key)
    return drive


def nothing(run):
    pass


TICKS_A_SECOND = 1193182 / 65536


class WayOutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="lumo16-way-out-")
        cases = {
            "q": (quit_with("q"), "-s 320x200 -i TWOBALLS.SCN", "twoballs", MEM_AROUND),
            "escape": (quit_with("Escape"), "-s 320x240 -i TWOBALLS.SCN", "twoballs", MEM_AROUND),
            "error": (nothing, "-s 320x480 -i TWOBALLS.SCN", "twoballs", MEM_AROUND),
            "ctrl+c": (nothing, "-s 320x200", None,
                       dict(MEM_AROUND, stderr_file=False, before=["CTRLC"] + MEM_AROUND["before"])),
            "small block": (nothing, "-h", None, {"program": LOW_MEMORY, "stderr_file": False,
                                                  "after": ["TEXTINFO"]}),
            "long render": (quit_with("q"), "-s 320x200 -i TWOBALLS.SCN", "twoballs",
                            {"cycles": SLOW_CYCLES, "before": ["TICKS"], "after": ["TICKS"]}),
        }
        if dosbox_harness.V86:
            # Without XMS the memory is the VCPI server's pages, given back
            # from virtual 8086 mode at a Ctrl+C.
            drive, arguments, scene, options = cases["ctrl+c"]
            cases["ctrl+c, VCPI pages"] = (drive, arguments, scene, dict(options, xms=False))
            cases["no vcpi"] = (nothing, "-h", None, {"before": ["NOVCPI"], "stderr_file": False,
                                                       "after": ["TEXTINFO"]})
            for vector in FAULTS:
                cases[f"fault {vector}"] = (nothing, "-s 320x200 -i TWOBALLS.SCN", "twoballs",
                                            dict(MEM_AROUND, com=patched_com(cls.work, vector)))

        def run(case):
            drive, arguments, scene, options = case
            try:
                return driven_run(drive, arguments, scene, keep=("MEMB.TXT", "MEMA.TXT", "TICKS.TXT"),
                                  **options)
            except Exception as error:  # one case's failure, told by its own test
                return {"error": f"{type(error).__name__}: {error}"}

        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            cls.results = dict(zip(cases, pool.map(run, cases.values())))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def result(self, name):
        r = self.results[name]
        if "error" in r:
            self.fail(r["error"])
        return r

    def assert_shown(self, r, text):
        """`text` on the screen the user is left with, its lines together."""
        lines, wanted = r["screen"]["lines"], text.splitlines()
        starts = [i for i in range(len(lines)) if lines[i:i + len(wanted)] == wanted]
        self.assertTrue(starts, f"{wanted} not in {lines}")

    def assert_memory_given_back(self, r):
        self.assertIn("free conventional memory", r["MEMB.TXT"])
        self.assertEqual(r["MEMA.TXT"], r["MEMB.TXT"])
        self.assertEqual((r["screen"]["mode"], r["screen"]["rows"]), (3, 25))

    def test_every_way_out_gives_the_memory_back(self):
        for name in ("q", "escape", "error", "ctrl+c"):
            with self.subTest(name):
                self.assert_memory_given_back(self.result(name))
        self.assertEqual(self.result("q")["status"], 0)
        self.assertEqual(self.result("escape")["status"], 0)
        self.assertEqual(self.result("error")["status"], 1)
        self.assertEqual(self.result("ctrl+c")["status"], 255, "ended by DOS at the Ctrl+C")
        if dosbox_harness.V86:
            r = self.result("ctrl+c, VCPI pages")
            self.assertEqual(r["status"], 255)
            self.assert_memory_given_back(r)

    def test_a_fault_in_protected_mode_ends_the_run_with_everything_given_back(self):
        if not dosbox_harness.V86:
            self.skipTest("real mode has no protected mode of its own")
        for vector in FAULTS:
            with self.subTest(vector=vector):
                r = self.result(f"fault {vector}")
                self.assertEqual(r["status"], FAULT_STATUS)
                self.assertEqual(r["stderr"], dos_text(
                    f"lumo16: stopped by CPU exception {vector} in protected mode; please report it\n"))
                self.assert_memory_given_back(r)

    def test_without_vcpi_the_program_refuses_and_says_what_to_do(self):
        if not dosbox_harness.V86:
            self.skipTest("real mode needs no VCPI")
        r = self.result("no vcpi")
        self.assertEqual(r["status"], 1)
        self.assertEqual(r["log"], None, "nothing done before the refusal")
        self.assert_shown(r, NO_VCPI)

    def test_a_block_smaller_than_the_program_needs_is_refused(self):
        r = self.result("small block")  # its status is LOADFIX's own
        self.assertEqual(r["log"], None)
        self.assert_shown(r, SMALL_BLOCK)

    def test_dos_keeps_time_through_a_long_render(self):
        r = self.result("long render")
        self.assertEqual(r["status"], 0)
        self.assertEqual(r["log"], FULL_LOG.format("320x200"))
        before, after = (int(line, 16) for line in r["TICKS.TXT"].split())
        elapsed = (after - before) / TICKS_A_SECOND
        # The render alone takes seconds here; a clock that stopped while
        # the program ran would fall far short of the host's (DOSBox on a
        # loaded machine may lag it a little).
        self.assertGreater(r["seconds"], 5)
        self.assertGreater(elapsed, 0.5 * (r["seconds"] - 3), r["seconds"])


if __name__ == "__main__":
    unittest.main()
