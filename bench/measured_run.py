"""One Windows program run to its end under the session's Wine, measured as the kernel
accounts for it: the wall time, and the resource use of the Wine process and of every
process it waited for. A run that outlives its bound is killed."""
import os
import signal
import subprocess
import threading
import time


def run_measured(s, exe, args, timeout, stdout=subprocess.DEVNULL, cwd=None):
    """Runs `exe` with `args` in session `s`: (exit status, wall seconds, rusage)."""
    started = time.monotonic()
    popen = subprocess.Popen(s.wine.command(exe, args), env=s.env, cwd=None if cwd is None else str(cwd),
                             stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.DEVNULL)
    timer = threading.Timer(timeout, lambda: os.kill(popen.pid, signal.SIGKILL))
    timer.start()
    try:
        _, status, usage = os.wait4(popen.pid, 0)
    finally:
        timer.cancel()
    return os.waitstatus_to_exitcode(status), time.monotonic() - started, usage
