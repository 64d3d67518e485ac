#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/setup.sh's check of what is installed, against a dpkg that
answers as a multiarch system does: one line for each architecture a
package is installed for."""
import os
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


if __name__ == "__main__":
    unittest.main()
