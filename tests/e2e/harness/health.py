"""Whether a session's Wine still answers, and what its processes were doing when it did not.

A program that outlives its timeout is either the program's fault or the session's: when
the prefix's wineserver no longer answers a request, every later test of the session would
time out one by one. So at a timeout the harness asks the server for something trivial;
if that gets no answer either, it writes the state of every process of the prefix (the
server's first) into the session's logs and marks the session hung, and every later test
of the session fails at once, naming that log."""
import os
import subprocess
import time
from pathlib import Path

from .errors import HarnessError

# How long the server gets to answer the probe, before the slowness of the arch.
PROBE_TIMEOUT = 10
HUNG = "hung"


class SessionHung(HarnessError):
    """The session's Wine server stopped answering: the session cannot run more tests."""


def pid_alive(pid):
    if not pid:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie is as good as gone.
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def _is_wine_binary(pid):
    try:
        exe = os.readlink("/proc/%d/exe" % pid)
    except OSError:
        return False
    if os.path.basename(exe).startswith("qemu-"):
        # A program of the emulated 32-bit Wine: the emulator runs it, its command line names it.
        return "wine" in cmdline(pid)
    return os.path.basename(exe).startswith(("wine", "wineserver")) or "/wine/" in exe


def is_wineserver(pid):
    if not _is_wine_binary(pid):
        return False
    words = cmdline(pid).split(" ")
    try:
        emulated = os.path.basename(os.readlink("/proc/%d/exe" % pid)).startswith("qemu-")
    except OSError:
        return False
    # Under the emulator the program is its first argument.
    program = words[1] if emulated and len(words) > 1 else words[0]
    return os.path.basename(program).startswith("wineserver")


def prefix_processes(prefix):
    """Pids of this user's Wine processes (wineserver, Windows programs) running in
    `prefix`: a Wine binary with WINEPREFIX=prefix in its environment."""
    wanted = b"WINEPREFIX=" + str(prefix).encode()
    me = os.getuid()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            if os.stat("/proc/%d" % pid).st_uid != me or not _is_wine_binary(pid):
                continue
            with open("/proc/%d/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if wanted in env and pid_alive(pid):
            pids.append(pid)
    return pids


def _read(path, limit=4000):
    try:
        with open(path, "rb") as f:
            return f.read(limit).decode("utf-8", "replace")
    except OSError as e:
        return "(%s)" % e.strerror


def _cpu_ticks(pid):
    """utime + stime of a process, from /proc/PID/stat (fields 14 and 15)."""
    try:
        fields = _read("/proc/%d/stat" % pid).rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (IndexError, ValueError):
        return None


def process_report(pid, sample_seconds=0):
    """One process: its command line, state, kernel wait channel, CPU time (and, with a
    sample, the share of a core it used meanwhile), each thread's state, its kernel stack."""
    lines = ["pid %d: %s" % (pid, _read("/proc/%d/cmdline" % pid).replace("\0", " ").strip())]
    status = {k: v.strip() for k, _, v in
              (line.partition(":") for line in _read("/proc/%d/status" % pid).splitlines())}
    lines.append("  state %s, threads %s, wchan %s" % (status.get("State"), status.get("Threads"),
                                                        _read("/proc/%d/wchan" % pid).strip() or "-"))
    ticks = _cpu_ticks(pid)
    if sample_seconds and ticks is not None:
        time.sleep(sample_seconds)
        later = _cpu_ticks(pid)
        if later is not None:
            share = (later - ticks) / os.sysconf("SC_CLK_TCK") / sample_seconds
            lines.append("  CPU %.0f%% of a core over %.1f s (%d ticks in all)" % (100 * share, sample_seconds,
                                                                                   later))
    elif ticks is not None:
        lines.append("  CPU ticks %d" % ticks)
    try:
        threads = sorted(os.listdir("/proc/%d/task" % pid), key=int)
    except OSError:
        threads = []
    for tid in threads[:64]:
        task = "/proc/%d/task/%s" % (pid, tid)
        state = _read(task + "/stat").rsplit(")", 1)[-1].split()[:1]
        lines.append("  thread %s: %s, wchan %s, syscall %s" % (tid, state[0] if state else "?",
                                                               _read(task + "/wchan").strip() or "-",
                                                               _read(task + "/syscall").strip()))
    stack = _read("/proc/%d/stack" % pid).strip()
    if stack and not stack.startswith("("):
        lines.append("  kernel stack:\n    " + stack.replace("\n", "\n    "))
    return "\n".join(lines)


def server_answers(wine, helper, timeout):
    """True when a trivial request (`wintool list`, which asks the server for every
    top-level window) completes within `timeout` s."""
    try:
        result = subprocess.run(wine.command(helper, ["list"]), env=wine.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return False
    return result.returncode == 0


def write_hang_report(log_dir, what, prefix):
    """The state of the prefix's processes (the server's sampled for a second) in a new
    file of `log_dir`; returns its path."""
    log_dir = Path(log_dir)
    log_dir.mkdir(parents=True, exist_ok=True)
    path = log_dir / ("hung-%s-%d.txt" % (time.strftime("%Y%m%d-%H%M%S"), os.getpid()))
    pids = prefix_processes(prefix)
    servers = [p for p in pids if is_wineserver(p)]
    parts = ["the session's Wine server did not answer after: %s" % what,
             "load average: %s" % _read("/proc/loadavg").strip()]
    parts += [process_report(p, sample_seconds=1.0) for p in servers]
    parts += [process_report(p) for p in pids if p not in servers]
    if not pids:
        parts.append("(no process of the prefix is running)")
    path.write_text("\n\n".join(parts) + "\n")
    return path
