"""Making and ending a session: Xvfb on a free display, a prefix (new, or a copy of a
template prefix made once for several sessions) kept alive by a persistent wineserver, the
simulated modem driver loaded once for the whole session."""
import os
import select
import shutil
import signal
import subprocess
import time
from pathlib import Path

from .core import Session, dist_dir, helpers_dir, pid_alive, read_state, session_arch, session_dir, write_state
from .errors import HarnessError
from .health import cmdline as _cmdline, prefix_processes
from .modemsim import ctl
from .prefix import new_prefix, run_logged as _run, tail as _tail
from .wine import REPO, driver_arch, slower, wine_for

SCREEN = "1024x768x24"
XVFB_TIMEOUT = 15
WINE_TIMEOUT = 60
DRIVER_OPEN_TIMEOUT = 10
SHUTDOWN_TIMEOUT = 15
SETUP_I686 = REPO / "scripts" / "i686" / "setup.sh"


def _log(message):
    print("e2e session: " + message, flush=True)


def _start_xvfb(log_path):
    """Xvfb on the first free display (it picks one itself with -displayfd)."""
    if not shutil.which("Xvfb"):
        raise HarnessError("Xvfb is not installed (package xvfb; `make deps` installs it)")
    read_fd, write_fd = os.pipe()
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN,
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                start_new_session=True)
    os.close(write_fd)
    text = b""
    deadline = time.monotonic() + XVFB_TIMEOUT
    try:
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or proc.poll() is not None:
                break
            ready, _, _ = select.select([read_fd], [], [], remaining)
            if not ready:
                continue
            chunk = os.read(read_fd, 64)
            if not chunk:
                break
            text += chunk
    finally:
        os.close(read_fd)
    if not text.strip().isdigit():
        if proc.poll() is None:
            proc.kill()
        raise HarnessError("Xvfb did not come up within %d s (exit %s); its log:\n%s"
                           % (XVFB_TIMEOUT, proc.poll(), _tail(log_path)))
    return proc.pid, ":" + text.strip().decode()


def _end_xvfb(pid):
    """Ends our Xvfb `pid` (if it still runs); a note when it needed SIGKILL."""
    if not (pid and pid_alive(pid) and "Xvfb" in _cmdline(pid)):
        return None
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 5
    while pid_alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if pid_alive(pid):
        os.kill(pid, signal.SIGKILL)
        return "Xvfb %d needed SIGKILL" % pid
    return None


def _check_i686_wine():
    """The Wine of the i686 programs is set up, in a cache folder only root can write."""
    result = subprocess.run([str(SETUP_I686), "--check"], stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=WINE_TIMEOUT)
    if result.returncode != 0:
        raise HarnessError("the Wine that runs the 32-bit programs is not ready "
                           "(`make i686-env` sets it up, as root)")


def _find_helpers(arch):
    """The simulated driver's image (the system's own architecture) and the directory of
    wintool.exe of the build of `arch`."""
    driver_image = dist_dir(driver_arch(arch)) / "modemsim.sys"
    helpers = helpers_dir(arch)
    for needed in (driver_image, helpers / "wintool.exe"):
        if not needed.is_file():
            raise HarnessError("%s is missing: build it first with `make cross-%s`" % (needed, arch))
    for tool in ("wine", "wineserver"):
        if not shutil.which(tool):
            raise HarnessError("%s is not installed (packages wine, wine64; `make deps` installs them)" % tool)
    if arch == "i686":
        _check_i686_wine()
    return driver_image, helpers


# What wineboot installs under drive_c/windows and Wine never writes again: the
# programs and libraries, about 600 MB of a 700 MB prefix. A copy of a template
# shares them with it (hard links); everything else, the registry first, is copied.
SHARED_SUFFIXES = (".dll", ".exe", ".sys", ".drv", ".acm", ".ax", ".cpl", ".ocx", ".tlb", ".nls", ".ds",
                   ".com", ".mui", ".msstyles")


# Beside a template prefix: the architecture whose Wine made it. Both architectures'
# prefixes are 64-bit ones, but each Wine keeps its prefix in its own format.
TEMPLATE_ARCH_FILE = "made-for-arch"


def _copy_prefix(template, prefix, arch):
    """The prefix as a copy of a template made by make_template for `arch` (its server
    ended): a second or two of copying instead of a wineboot of its own."""
    if not (template / "drive_c" / "windows" / "system32" / "drivers").is_dir():
        raise HarnessError("%s is not a finished prefix (make it with `session.py template`)" % template)
    try:
        made_for = (template.parent / TEMPLATE_ARCH_FILE).read_text().strip()
    except OSError:
        made_for = "(unknown)"
    if made_for != arch:
        raise HarnessError("%s is a prefix for %s programs, not %s (make it with `session.py --arch %s template`)"
                           % (template, made_for, arch, arch))
    windows = str(template / "drive_c" / "windows") + os.sep

    def copy(source, target):
        if source.startswith(windows) and source.lower().endswith(SHARED_SUFFIXES):
            try:
                os.link(source, target)
                return target
            except OSError:
                pass
        return shutil.copy2(source, target)

    prefix.rmdir()
    try:
        shutil.copytree(template, prefix, symlinks=True, copy_function=copy)
    except (OSError, shutil.Error) as e:
        raise HarnessError("copying the prefix %s failed: %s" % (template, e))


def make_template(directory, arch=None):
    """A fresh prefix in directory/prefix for sessions of `arch` to copy (start_session's
    `template`), made on a private Xvfb that is ended with the prefix's server."""
    arch = arch or session_arch()
    began = time.monotonic()
    _, helpers = _find_helpers(arch)
    directory.mkdir(parents=True, exist_ok=True)
    prefix = (directory / "prefix").resolve()
    logs = directory / "logs"
    for old in (prefix, logs):
        if old.exists():
            shutil.rmtree(old)
    prefix.mkdir()
    logs.mkdir()
    (directory / TEMPLATE_ARCH_FILE).write_text(arch + "\n")
    xvfb_pid, display = _start_xvfb(logs / "xvfb.log")
    try:
        new_prefix(wine_for(prefix, display, arch=arch), prefix, logs / "wine.log")
    except BaseException:
        shutil.rmtree(prefix, ignore_errors=True)
        raise
    finally:
        _end_xvfb(xvfb_pid)
    _log("template prefix %s (%s programs) made in %.1f s" % (prefix, arch, time.monotonic() - began))
    return prefix


def start_session(directory=None, driver_name=ctl.DEFAULT_NAME, template=None, arch=None):
    """Xvfb, a prefix for the programs of `arch` (a copy of `template`, a prefix made by
    make_template for the same arch, or a new one), its persistent server, and the
    simulated modem driver of that arch loaded as `driver_name`."""
    arch = arch or session_arch()
    directory = directory or session_dir()
    began = time.monotonic()
    directory.mkdir(parents=True, exist_ok=True)
    if read_state(directory) is not None or prefix_processes((directory / "prefix").resolve()):
        _log("ending the previous session in %s first" % directory)
        stop_session(directory)

    repo = REPO
    driver_image, helpers = _find_helpers(arch)
    prefix = (directory / "prefix").resolve()
    logs = directory / "logs"
    for old in (prefix, logs, directory / "runs"):
        if old.exists():
            shutil.rmtree(old)
    prefix.mkdir()
    logs.mkdir()
    state = {"status": "starting", "arch": arch, "repo": str(repo), "dir": str(directory), "prefix": str(prefix),
             "display": None, "xvfb_pid": None, "modemsim": driver_name, "started": time.time()}
    write_state(directory, state)
    try:
        state["xvfb_pid"], state["display"] = _start_xvfb(logs / "xvfb.log")
        write_state(directory, state)
        wine = wine_for(prefix, state["display"], arch=arch)
        wine_log = logs / "wine.log"
        slow = slower(arch)
        if template:
            _copy_prefix(Path(template).resolve(), prefix, arch)
        else:
            new_prefix(wine, prefix, wine_log)

        # Start the prefix's server as a persistent one: it keeps services and the driver
        # host (winedevice) alive between the tests' programs; an ordinary server ends them
        # a few seconds after the last program. (A persistent server started before
        # wineboot leaves the new prefix with two service managers, and `sc` fails.)
        if _run(wine.server("-p"), wine.env, wine_log, WINE_TIMEOUT * slow, "wineserver -p",
                cwd=str(prefix)) != 0:
            raise HarnessError("wineserver -p failed; log %s:\n%s" % (wine_log, _tail(wine_log)))
        s = Session(dict(state, status="ready"), directory)
        _log("prefix ready after %.1f s" % (time.monotonic() - began))

        try:
            ctl.install(wine, prefix, driver_image, driver_name, "auto", WINE_TIMEOUT * slow)
            ctl.start(wine, driver_name, WINE_TIMEOUT * slow)
        except ctl.ModemSimError as e:
            raise HarnessError("installing the simulated modem driver failed: %s" % e)
        deadline = time.monotonic() + DRIVER_OPEN_TIMEOUT * slow
        while True:
            opened = s.wintool_run("open", s.modemsim.device)
            if opened.returncode == 0:
                break
            if time.monotonic() >= deadline:
                raise HarnessError("the simulated modem driver is installed but %s does not open (%s); "
                                   "sc query: %s" % (s.modemsim.device, opened.stderr.strip(),
                                                     ctl.query(wine, driver_name, WINE_TIMEOUT * slow).strip()))
            time.sleep(0.2)
        s.modemsim.reset()

        state["status"] = "ready"
        state["ready_after_s"] = round(time.monotonic() - began, 1)
        write_state(directory, state)
        _log("ready in %.1f s: %s programs, display %s, prefix %s, driver \\\\.\\%s"
             % (time.monotonic() - began, arch, state["display"], prefix, driver_name))
        return state
    except BaseException:
        state["status"] = "failed"
        write_state(directory, state)
        stop_session(directory, quiet=True)
        raise


def stop_session(directory=None, quiet=False, discard_prefix=False):
    """Ends everything the session started: every process of its prefix and its Xvfb;
    with `discard_prefix` the prefix is deleted too (its logs stay).
    Returns a list of notes about processes that had to be killed."""
    directory = directory or session_dir()
    state = read_state(directory) or {}
    prefix = Path(state.get("prefix") or (directory / "prefix")).resolve()
    notes = []
    if prefix.exists():
        wine = wine_for(prefix, state.get("display") or ":0", arch=state.get("arch") or session_arch())
        slow = slower(wine.arch)
        if prefix_processes(prefix):
            try:
                subprocess.run(wine.server("-k"), env=wine.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=SHUTDOWN_TIMEOUT * slow)
            except (subprocess.TimeoutExpired, FileNotFoundError) as e:
                notes.append("wineserver -k: %s" % e)
        deadline = time.monotonic() + SHUTDOWN_TIMEOUT * slow
        while prefix_processes(prefix) and time.monotonic() < deadline:
            time.sleep(0.1)
        for pid in prefix_processes(prefix):
            notes.append("killed %d (%s) still running after wineserver -k" % (pid, _cmdline(pid)))
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    note = _end_xvfb(state.get("xvfb_pid"))
    if note:
        notes.append(note)
    state_file = directory / "session.json"
    if state_file.exists():
        state_file.unlink()
    leftovers = prefix_processes(prefix) if prefix.exists() else []
    if leftovers:
        notes.append("processes still alive: %s" % leftovers)
    elif discard_prefix and prefix.exists():
        shutil.rmtree(prefix, ignore_errors=True)
    if not quiet:
        for note in notes:
            _log(note)
        _log("stopped" if state else "no session was running in %s" % directory)
    return notes
