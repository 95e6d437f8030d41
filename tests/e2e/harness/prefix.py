"""Making a Wine prefix for the tests, the one way both the end-to-end sessions and the
unit tests' runner make theirs: wineboot, the settings every test prefix needs, and the
server ended so that the registry is saved. Every Wine command logs to a file, never to a
pipe (Wine's helper processes would hold it open), and is ended with its process group
when it outlives its time."""
import os
import signal
import subprocess
import time
from pathlib import Path

from .errors import HarnessError
from .wine import runs_on_64_bit_windows, slower

WINEBOOT_TIMEOUT = 120
COMMAND_TIMEOUT = 60
SHUTDOWN_TIMEOUT = 15

# Written into a new prefix before its first server ends, so that every Wine
# process of a session (the desktop's explorer too) starts with them.
PREFIX_SETTINGS = (
    # A crash must end the program, not open the debugger's dialog and hang the run.
    ("HKCU\\Software\\Wine\\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
    # Top-level windows unmanaged: with no window manager on the display, Wine waits 2 s
    # for a managed window to be withdrawn each time one is hidden or destroyed. Wine then
    # draws the window frames itself.
    ("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N"),
)


def tail(path, lines=20):
    try:
        text = Path(path).read_text(errors="replace").splitlines()
    except OSError:
        return "(no log)"
    return "\n".join(text[-lines:]) or "(empty log)"


def run_logged(cmd, env, log_path, timeout, what, cwd=None, quote_log=True):
    """Runs a Wine command with its output appended to `log_path`; returns its exit status.
    On a timeout its process group is killed and HarnessError raised (quoting the end of
    the log unless the caller prints it anyway)."""
    with open(log_path, "ab") as log:
        log.write(("\n$ %s\n" % " ".join(str(c) for c in cmd)).encode())
        log.flush()
        process = subprocess.Popen([str(c) for c in cmd], env=env, cwd=str(cwd) if cwd else None,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        started = time.monotonic()
        try:
            rc = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
            raise HarnessError("%s did not finish within %d s; log %s%s"
                               % (what, timeout, log_path, ":\n" + tail(log_path) if quote_log else ""))
        log.write(("(exit %d after %.1f s)\n" % (rc, time.monotonic() - started)).encode())
        return rc


def end_server(wine, log_path):
    """Ends the prefix's server and waits for it: the registry is saved."""
    slow = slower(wine.arch)
    run_logged(wine.server("-k"), wine.env, log_path, SHUTDOWN_TIMEOUT * slow, "wineserver -k")
    run_logged(wine.server("-w"), wine.env, log_path, SHUTDOWN_TIMEOUT * slow, "wineserver -w")


def new_prefix(wine, prefix, log_path):
    """Makes a fresh prefix in the empty folder `prefix` for the programs of wine.arch
    (wineboot -i), writes PREFIX_SETTINGS with Wine's own reg, and ends its server."""
    slow = slower(wine.arch)
    rc = run_logged(wine.command("wineboot", ["-i"]), wine.env, log_path, WINEBOOT_TIMEOUT * slow, "wineboot -i",
                    cwd=prefix)
    windows = Path(prefix) / "drive_c" / "windows"
    # A 64-bit system has the 32-bit system folder that WoW64 runs 32-bit programs from.
    needed = [windows / "system32" / "drivers"]
    if wine.arch == "i686" and runs_on_64_bit_windows(wine.arch):
        needed.append(windows / "syswow64")
    missing = [str(p) for p in needed if not p.is_dir()]
    if rc != 0 or missing:
        raise HarnessError("wineboot -i failed to make the prefix %s (exit %d%s); log %s:\n%s"
                           % (prefix, rc, ", no " + " ".join(missing) if missing else "", log_path, tail(log_path)))
    for key, name, type_name, data in PREFIX_SETTINGS:
        args = ["add", key, "/v", name, "/t", type_name, "/d", data, "/f"]
        if run_logged(wine.command("reg", args), wine.env, log_path, COMMAND_TIMEOUT * slow, "reg add") != 0:
            raise HarnessError("reg %s failed; log %s:\n%s" % (" ".join(args), log_path, tail(log_path)))
    end_server(wine, log_path)
