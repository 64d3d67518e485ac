"""One run of a command alone on one CPU, timed in CPU seconds (user and
system) of the process and its threads, as the speed targets are stated."""
import os
import tempfile


def run_pinned(command, core, env=None, cwd=None):
    """Exit status, standard output, standard error and user + system
    seconds of one run of `command` on `core` alone."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        pid = os.fork()
        if pid == 0:
            try:
                os.sched_setaffinity(0, {core})
                os.dup2(out.fileno(), 1)
                os.dup2(err.fileno(), 2)
                if cwd:
                    os.chdir(cwd)
                os.execve(command[0], command, env or os.environ)
            finally:
                os._exit(127)
        _, status, usage = os.wait4(pid, 0)
        out.seek(0)
        err.seek(0)
        return (os.waitstatus_to_exitcode(status), out.read().decode(errors="replace"),
                err.read().decode(errors="replace"), usage.ru_utime + usage.ru_stime)
