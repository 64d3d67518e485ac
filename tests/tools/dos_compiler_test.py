#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program's build on a host whose g++ is not x86 (arm64's g++ first on
the PATH, as on a Raspberry Pi): LUMO16.COM comes from Debian's cross
compiler for i686 where it is installed, and where it is not, the program
is built without it and one line of CMake's output says so."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
NOT_BUILT = "LUMO16.COM: not built: no g++ for x86 here"
AARCH64 = 0xB7  # e_machine of an arm64 ELF file


def elf_machine(path):
    with open(path, "rb") as f:
        return int.from_bytes(f.read(20)[18:20], "little")


class DosCompilerTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumo16-arm-host-")
        bin_dir = os.path.join(self.work, "bin")
        os.mkdir(bin_dir)
        for name, target in (("g++", "aarch64-linux-gnu-g++"), ("c++", "aarch64-linux-gnu-g++"),
                             ("gcc", "aarch64-linux-gnu-gcc"), ("cc", "aarch64-linux-gnu-gcc")):
            os.symlink(shutil.which(target), os.path.join(bin_dir, name))
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        self.env.pop("CXX", None)
        self.env.pop("CC", None)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def build(self, *extra):
        """The program preset's build, with the arm64 g++ as the host's."""
        build = os.path.join(self.work, "build")
        configure = subprocess.run(
            ["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DLUMO16_TESTS=OFF",
             "-DLUMO16_BENCHMARKS=OFF", "-DLUMO16_INSTALL_DOS=ON", "-DCMAKE_LIBRARY_ARCHITECTURE=aarch64-linux-gnu",
             "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-rpath-link,/usr/lib/aarch64-linux-gnu", *extra],
            env=self.env, capture_output=True, text=True)
        self.assertEqual(configure.returncode, 0, configure.stderr)
        built = subprocess.run(["cmake", "--build", build, "-j", str(len(os.sched_getaffinity(0)))], env=self.env,
                               capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stdout[-2000:] + built.stderr)
        self.assertEqual(elf_machine(os.path.join(build, "lumo16")), AARCH64)
        return configure.stdout, build

    def test_the_cross_compiler_for_i686_makes_lumo16_com(self):
        out, build = self.build()
        self.assertNotIn(NOT_BUILT, out)
        com = os.path.join(build, "dos", "LUMO16.COM")
        self.assertTrue(os.path.isfile(com))
        self.assertTrue(os.path.isfile(os.path.join(build, "dos", "lumo16.zip")))
        with open(os.path.join(build, "dos", "CMakeCache.txt")) as f:
            self.assertIn("i686-linux-gnu-g++", f.read())

    def test_without_an_x86_compiler_the_program_is_built_without_it(self):
        # As where none is installed: none of the names it looks for is there.
        out, build = self.build("-DLUMO16_X86_CROSS_NAMES=no-such-x86-g++")
        self.assertEqual(out.count(NOT_BUILT), 1, out)
        self.assertFalse(os.path.exists(os.path.join(build, "dos", "LUMO16.COM")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
