#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""One line of figures from a libFuzzer run in fork mode: inputs run,
inputs a second, coverage, findings. Exit status 1 when the fuzzer failed
or found anything; its report then follows on standard error.

Usage: fuzz_figures.py TARGET LOG EXIT_STATUS
"""
import re
import sys

# What fork mode prints after every job, and once at the end.
STATS = re.compile(r"^#(\d+): cov: (\d+) ft: (\d+) corp: (\d+) exec/s:? (\d+) "
                   r"oom/timeout/crash: (\d+)/(\d+)/(\d+) time: (\d+)s")


def main():
    target, log_path, status = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(log_path, errors="replace") as log:
        lines = log.read().splitlines()
    stats = [m for m in map(STATS.match, lines) if m]
    if not stats:
        print(f"{target}_fuzzer: no figures (exit status {status})")
        print("\n".join(lines[-30:]), file=sys.stderr)
        return 1
    runs, cov, features, corpus, _, oom, timeout, crash, seconds = map(int, stats[-1].groups())
    findings = oom + timeout + crash
    rate = runs / max(seconds, 1)
    print(f"{target}_fuzzer: {runs} inputs in {seconds} s ({rate:.0f} a second), "
          f"coverage {cov} edges ({features} features), corpus {corpus}, findings {findings}")
    if status != 0 or findings:
        print("\n".join(line for line in lines if not STATS.match(line))[-6000:], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
