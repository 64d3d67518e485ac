# SPDX-License-Identifier: MIT
"""One run of a command alone on one CPU, timed in CPU seconds (user and
system) of the process and its threads, as the speed targets are stated."""
import os
import tempfile


def run_pinned(command, core, env=None, cwd=None):
    """Exit status, standard output, standard error and user + system
    seconds of one run of `command` on `core` alone.

    The child is started with posix_spawn (vfork and exec), having taken
    the CPU from this thread: a forked copy of this process would charge
    the child some 2.5 ms of tearing down that copy at exec, which is the
    script's cost, not the command's."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        old_affinity = os.sched_getaffinity(0)
        old_cwd = os.getcwd()
        os.sched_setaffinity(0, {core})
        try:
            if cwd:
                os.chdir(cwd)
            pid = os.posix_spawn(command[0], command, env or os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                                               (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
        finally:
            os.chdir(old_cwd)
            os.sched_setaffinity(0, old_affinity)
        _, status, usage = os.wait4(pid, 0)
        out.seek(0)
        err.seek(0)
        return (os.waitstatus_to_exitcode(status), out.read().decode(errors="replace"),
                err.read().decode(errors="replace"), usage.ru_utime + usage.ru_stime)
