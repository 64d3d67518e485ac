#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/setup.sh's check of what is installed, against a dpkg that
answers as a multiarch system does: one line for each architecture a
package is installed for; its installs as root, through sudo and without
either; and cmake/dos-compiler.cmake's choice of the g++ that makes
LUMO16.COM, against fake commands that log how they were called."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# What `dpkg-query -W -f='${Architecture} ${db:Status-Abbrev}\n' NAME` prints.
PACKAGES = {
    "libpng-dev": "amd64 ii \ni386 ii \narm64 ii \n",  # beside two foreign ones
    "libpng-dev:arm64": "arm64 ii \n",
    "python3-selenium": "all ii \n",
    "libsdl2-dev": "i386 ii \n",  # only the foreign one: missing here
    "cmake": "amd64 rc \n",  # removed, its configuration kept
}
FAKE_DPKG_QUERY = """#!/bin/sh
name="$3"
case "$name" in
%s
  *) echo "dpkg-query: no packages found matching $name" >&2; exit 1 ;;
esac
""" % "\n".join(f"  {name}) printf '{lines}' ;;".replace("\n'", "'") for name, lines in
                 ((n, l.replace("\n", "\\n")) for n, l in PACKAGES.items()))


class MissingPackagesTest(unittest.TestCase):
    def test_each_architecture_line_is_read(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("dpkg", "#!/bin/sh\necho amd64\n")):
                path = os.path.join(bin_dir, name)
                with open(path, "w") as f:
                    f.write(text)
                os.chmod(path, 0o755)
            wanted = list(PACKAGES) + ["libgtest-dev"]
            script = f"source {ROOT}/tools/setup.sh && missing_packages {' '.join(wanted)}"
            result = subprocess.run(["bash", "-c", script], capture_output=True, text=True, check=True,
                                    env=dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"]))
        self.assertEqual(result.stdout.split(), ["libsdl2-dev", "cmake", "libgtest-dev"])


# A Debian of fake commands: dpkg-query answers from the file "installed",
# apt-get install adds to it, and every call that changes the system is
# logged (with sudo in front when it came through sudo).
FAKES = {
    "dpkg": """#!/bin/sh
case "$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$STATE/foreign" 2>/dev/null ;;
  --add-architecture) echo "dpkg $*" >> "$STATE/calls"; echo "$2" >> "$STATE/foreign" ;;
esac
""",
    "dpkg-query": """#!/bin/sh
name="$3"
grep -qx "$name" "$STATE/installed" 2>/dev/null || exit 1
case "$name" in
  *:*) echo "${name##*:} ii " ;;
  *) echo "amd64 ii " ;;
esac
""",
    "apt-get": """#!/bin/sh
echo "apt-get $*" >> "$STATE/calls"
[ "$1" = update ] && exit 0
for word in "$@"; do
  case "$word" in -*|install) ;; *) echo "$word" >> "$STATE/installed" ;; esac
done
""",
    "id": """#!/bin/sh
echo "$FAKE_UID"
""",
    "sudo": """#!/bin/sh
echo "sudo $*" >> "$STATE/calls"
exec "$@"
""",
}
# What the script needs besides the fakes, so that a PATH without sudo has it.
REAL_TOOLS = ["bash", "cat", "env", "grep", "sed", "sort"]
ASKED = "cmake libpng-dev:arm64 libstdc++6:arm64 libpng-dev:i386 libstdc++6:i386 libx11-dev:arm64"


class InstallMissingTest(unittest.TestCase):
    def run_install(self, uid, with_sudo=True):
        """install_missing program, asking for ASKED: (status, calls, stderr)."""
        with tempfile.TemporaryDirectory() as work:
            fake_bin, real_bin = os.path.join(work, "fake"), os.path.join(work, "real")
            os.mkdir(fake_bin)
            os.mkdir(real_bin)
            for name, text in FAKES.items():
                if name == "sudo" and not with_sudo:
                    continue
                with open(os.path.join(fake_bin, name), "w") as f:
                    f.write(text)
                os.chmod(os.path.join(fake_bin, name), 0o755)
            for name in REAL_TOOLS:
                os.symlink(shutil.which(name), os.path.join(real_bin, name))
            script = f'source {ROOT}/tools/setup.sh && LUMO16_PROGRAM_PACKAGES="{ASKED}" && install_missing program'
            env = {"PATH": fake_bin + os.pathsep + real_bin, "STATE": work, "FAKE_UID": str(uid)}
            result = subprocess.run([shutil.which("bash"), "-c", script], capture_output=True, text=True, env=env)
            calls = []
            if os.path.exists(os.path.join(work, "calls")):
                with open(os.path.join(work, "calls")) as f:
                    calls = f.read().splitlines()
        return result.returncode, calls, result.stderr

    def test_as_root_apt_get_is_called_directly_and_each_architecture_added_once(self):
        status, calls, _ = self.run_install(0)
        self.assertEqual(status, 0)
        self.assertEqual(calls[:2], ["dpkg --add-architecture arm64", "dpkg --add-architecture i386"])
        self.assertEqual(calls[2], "apt-get update -qq")
        self.assertEqual(calls[3].split()[:4], ["apt-get", "install", "-y", "-qq"])
        self.assertEqual(sorted(calls[3].split()[5:]), sorted(ASKED.split()))
        self.assertEqual(len(calls), 4)

    def test_as_a_user_every_change_goes_through_sudo(self):
        status, calls, _ = self.run_install(1000)
        self.assertEqual(status, 0)
        changes = [c for c in calls if not c.startswith("sudo ")]
        through_sudo = [c for c in calls if c.startswith("sudo ")]
        self.assertEqual(len(changes), 4)
        self.assertEqual(len(through_sudo), len(changes))
        for sudo, change in zip(through_sudo, changes):
            self.assertTrue(sudo.endswith(change), (sudo, change))
        self.assertEqual([c for c in changes if c.startswith("dpkg")],
                         ["dpkg --add-architecture arm64", "dpkg --add-architecture i386"])

    def test_as_a_user_without_sudo_the_lines_to_run_are_printed(self):
        status, calls, stderr = self.run_install(1000, with_sudo=False)
        self.assertEqual(status, 1)
        self.assertEqual(calls, [])
        self.assertEqual(stderr.count("dpkg --add-architecture arm64"), 1, stderr)
        self.assertEqual(stderr.count("dpkg --add-architecture i386"), 1, stderr)
        self.assertIn("apt-get update && apt-get install -y --no-install-recommends " + ASKED, stderr)


class DosCompilerChoiceTest(unittest.TestCase):
    """cmake -P cmake/dos-compiler.cmake with a fake g++ of each kind."""

    def choose(self, machine, *defines):
        with tempfile.TemporaryDirectory() as fake_bin:
            with open(os.path.join(fake_bin, "g++"), "w") as f:
                f.write(f'#!/bin/sh\n[ "$1" = -dumpmachine ] && echo {machine}\n')
            os.chmod(os.path.join(fake_bin, "g++"), 0o755)
            return subprocess.run(["cmake", *defines, "-P", os.path.join(ROOT, "cmake/dos-compiler.cmake")],
                                  capture_output=True, text=True, check=True,
                                  env=dict(os.environ, PATH=fake_bin + os.pathsep + os.environ["PATH"])).stdout

    def test_an_x86_host_g_plus_plus_makes_lumo16_com(self):
        for machine in ("x86_64-linux-gnu", "i686-linux-gnu", "i386-linux-gnu"):
            with self.subTest(machine=machine):
                self.assertEqual(self.choose(machine).strip(), "g++")

    def test_with_no_x86_compiler_nothing_is_printed(self):
        out = self.choose("aarch64-linux-gnu", "-DLUMO16_X86_CROSS_NAMES=no-such-x86-g++")
        self.assertEqual(out.strip(), "", out)


if __name__ == "__main__":
    unittest.main()
