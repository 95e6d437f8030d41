"""The shared end-to-end session as tests see it: one Xvfb display, one Wine
prefix with the simulated modem driver loaded, made by `session.py start`
and described by a state file in $E2E_SESSION_DIR."""
import itertools
import json
import os
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

from . import health
from .errors import HarnessError, HarnessTimeout, WintoolError
from .health import SessionHung, pid_alive
from .modemsim import ModemSim
from .wine import ARCHS, REPO, slower, wine_for

STATE_FILE = "session.json"


def session_arch():
    """The architecture of the programs this run tests: $E2E_ARCH, else x86_64."""
    arch = os.environ.get("E2E_ARCH") or "x86_64"
    if arch not in ARCHS:
        raise HarnessError("E2E_ARCH=%s: expected one of %s" % (arch, ", ".join(ARCHS)))
    return arch


def session_dir():
    default = "e2e-session" if session_arch() == "x86_64" else "e2e-session-" + session_arch()
    return Path(os.environ.get("E2E_SESSION_DIR") or (REPO / "build" / default)).resolve()


def dist_dir(arch):
    """Where the programs (and the simulated driver) of `arch` are built."""
    return Path(os.environ.get("E2E_DIST_DIR") or REPO / "dist" / arch)


def helpers_dir(arch):
    """Where the test helpers of `arch` (wintool.exe, ...) are built."""
    return Path(os.environ.get("E2E_HELPERS_DIR") or REPO / "build" / arch / "tests" / "e2e" / "helpers")


def read_state(directory=None):
    path = (directory or session_dir()) / STATE_FILE
    try:
        return json.loads(path.read_text())
    except FileNotFoundError:
        return None


def write_state(directory, state):
    path = directory / STATE_FILE
    tmp = path.with_suffix(".tmp")
    tmp.write_text(json.dumps(state, indent=2))
    tmp.replace(path)


@dataclass
class Completed:
    args: list
    returncode: int
    stdout: str
    stderr: str

    def check(self):
        if self.returncode != 0:
            raise HarnessError("%s exited %d: %s" % (" ".join(map(str, self.args)), self.returncode,
                                                     (self.stderr or self.stdout).strip()))
        return self


def _read_text(path):
    try:
        return path.read_bytes().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""


class Proc:
    """A program started with Session.start; its output goes to files."""

    def __init__(self, popen, args, out_path, err_path, on_timeout=None):
        self._popen = popen
        self.args = args
        self._out = out_path
        self._err = err_path
        # Called with what timed out before HarnessTimeout is raised (it may raise instead).
        self._on_timeout = on_timeout

    @property
    def pid(self):
        return self._popen.pid

    def poll(self):
        return self._popen.poll()

    @property
    def running(self):
        return self._popen.poll() is None

    def wait(self, timeout):
        try:
            return self._popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            what = "%s still running after %s s" % (" ".join(map(str, self.args)), timeout)
            if self._on_timeout:
                self._on_timeout(what)
            raise HarnessTimeout(what)

    def kill(self):
        if self._popen.poll() is None:
            self._popen.send_signal(signal.SIGKILL)
            try:
                self._popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise HarnessError("process %d survived SIGKILL for 10 s" % self._popen.pid)
        return self._popen.returncode

    @property
    def stdout(self):
        return _read_text(self._out)

    @property
    def stderr(self):
        return _read_text(self._err)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False


@dataclass
class RegValue:
    type: str
    data: bytes

    @property
    def dword(self):
        """REG_DWORD as unsigned."""
        return int.from_bytes(self.data[:4], "little")

    @property
    def int32(self):
        """REG_DWORD as signed 32-bit."""
        return int.from_bytes(self.data[:4], "little", signed=True)

    @property
    def text(self):
        """REG_SZ / REG_EXPAND_SZ without its terminator (ANSI as written by the A functions)."""
        return self.data.split(b"\0", 1)[0].decode("cp1252", "replace")


@dataclass
class RegKey:
    subkeys: list = field(default_factory=list)
    values: dict = field(default_factory=dict)


class Session:
    def __init__(self, state, directory):
        self.state = state
        self.dir = directory
        self.repo = Path(state["repo"])
        self.prefix = Path(state["prefix"])
        self.drive_c = self.prefix / "drive_c"
        self.display = state["display"]
        self.arch = state.get("arch", "x86_64")
        self.wine = wine_for(self.prefix, self.display, arch=self.arch)
        self.env = self.wine.env
        self._runs = directory / "runs"
        self._runs.mkdir(exist_ok=True)
        self._counter = itertools.count()
        self.helpers_dir = helpers_dir(self.arch)
        self.dist_dir = dist_dir(self.arch)
        self.modemsim = ModemSim(self, state.get("modemsim", "modemsim"))

    # ---- paths -------------------------------------------------------------

    def exe(self, name):
        """A built program: dist/<arch>/<name>, else a test helper from the cross build."""
        for candidate in (self.dist_dir / name, self.helpers_dir / name):
            if candidate.is_file():
                return candidate
        raise HarnessError("%s not found in %s or %s: build it with `make cross-%s`"
                           % (name, self.dist_dir, self.helpers_dir, self.arch))

    def win_path(self, path):
        """The Windows path text of a Linux path, through Wine's Z: drive (which maps /)."""
        return "Z:\\" + "\\".join(Path(path).resolve().parts[1:])

    def c_path(self, path):
        """The C: path of a Linux path inside drive_c."""
        rel = Path(path).resolve().relative_to(self.drive_c.resolve())
        return "C:\\" + "\\".join(rel.parts)

    def linux_path(self, windows_path):
        """The Linux path of a C:\\ or Z:\\ path."""
        text = str(windows_path).replace("/", "\\")
        drive, rest = text[:2].upper(), text[2:].lstrip("\\")
        parts = [p for p in rest.split("\\") if p]
        if drive == "C:":
            return self.drive_c.joinpath(*parts)
        if drive == "Z:":
            return Path("/").joinpath(*parts)
        raise HarnessError("no Linux path for %r" % windows_path)

    def temp_dir(self):
        """A fresh, empty directory inside drive_c (reachable as C:\\ and Z:\\)."""
        base = self.drive_c / "e2e-tmp"
        base.mkdir(exist_ok=True)
        path = base / ("%d-%d-%d" % (os.getpid(), int(time.time() * 1000), next(self._counter)))
        path.mkdir()
        return path

    # ---- processes ------------------------------------------------------

    def _output_files(self):
        n = next(self._counter)
        stem = self._runs / ("%d-%d" % (os.getpid(), n))
        return stem.with_suffix(".out"), stem.with_suffix(".err")

    def run(self, exe, args=(), cwd=None, timeout=60):
        """Runs a Windows program to its end. `exe` is a Linux path of an .exe or a name Wine
        finds (reg, sc, cmd). On timeout the program is killed and HarnessTimeout raised."""
        cmd = self.wine.command(exe, args)
        out_path, err_path = self._output_files()
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            popen = subprocess.Popen(cmd, env=self.env, cwd=str(cwd) if cwd else None,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        proc = Proc(popen, cmd, out_path, err_path)
        try:
            rc = proc.wait(timeout)
        except HarnessTimeout:
            proc.kill()
            what = "%s did not finish within %s s (killed)" % (" ".join(cmd), timeout)
            self.check_server(what)
            raise HarnessTimeout("%s; stdout: %s stderr: %s" % (what, proc.stdout[-2000:], proc.stderr[-2000:]))
        result = Completed(cmd, rc, proc.stdout, proc.stderr)
        out_path.unlink(missing_ok=True)
        err_path.unlink(missing_ok=True)
        return result

    def start(self, exe, args=(), cwd=None, env=None):
        """Starts a Windows program and returns at once (a Proc: wait(timeout), kill()).
        `env`: entries that replace the session's environment for this program alone."""
        cmd = self.wine.command(exe, args)
        out_path, err_path = self._output_files()
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            popen = subprocess.Popen(cmd, env=dict(self.env, **(env or {})), cwd=str(cwd) if cwd else None,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        return Proc(popen, cmd, out_path, err_path, on_timeout=self.check_server)

    def check_server(self, what):
        """After `what` timed out: returns if the session's Wine server still answers;
        otherwise writes the state of the prefix's processes into the session's logs, marks
        the session hung (every later test of it fails at once) and raises SessionHung."""
        if health.server_answers(self.wine, self.exe("wintool.exe"), health.PROBE_TIMEOUT * slower(self.arch)):
            return
        report = health.write_hang_report(self.dir / "logs", what, self.prefix)
        state = read_state(self.dir) or dict(self.state)
        state["status"] = health.HUNG
        state["hung"] = {"after": what, "report": str(report), "at": time.time()}
        write_state(self.dir, state)
        raise SessionHung("the session's Wine server stopped answering after: %s; the state of its processes "
                          "is in %s:\n%s" % (what, report, report.read_text()[:3000]))

    # ---- the Win32 helper ---------------------------------------------

    def run_console_tool(self, exe, args=(), timeout=60):
        """Runs one of the console tools that always print something (wintool, lumbrix-check,
        orvanta-result), which read and never change what they are given, so a run can be
        repeated. Now and then (about once in a thousand runs here) Wine ends a run with
        status 1 and no output at all before the program has done anything; such a run is
        repeated once, and a second such end is the result."""
        result = self.run(exe, args, timeout=timeout)
        if result.returncode == 1 and not result.stdout and not result.stderr:
            sys.stderr.write("harness: %s %s ended with status 1 and no output; run again\n"
                             % (Path(exe).name, " ".join(map(str, args))))
            result = self.run(exe, args, timeout=timeout)
        return result

    def wintool_run(self, *args, timeout=30):
        """wintool without raising: the Completed result. Every failure of wintool's own says
        why on stderr; its commands are all safe to repeat (reads, waits, idempotent writes)."""
        return self.run_console_tool(self.exe("wintool.exe"), args, timeout=timeout)

    def wintool(self, *args, timeout=30):
        """stdout of `wintool ARGS` (trailing newline removed); WintoolError on failure."""
        result = self.wintool_run(*args, timeout=timeout)
        if result.returncode != 0:
            raise WintoolError(args, result.returncode, result.stdout, result.stderr)
        return result.stdout.rstrip("\r\n")

    def find_window(self, title, cls=None, wait_ms=0, visible=False):
        """The hwnd text of a top-level window titled `title`, or None."""
        args = ["find", "--title", title, "--wait", str(int(wait_ms))]
        if cls:
            args += ["--class", cls]
        if visible:
            args.append("--visible")
        try:
            return self.wintool(*args, timeout=30 + wait_ms / 1000.0)
        except WintoolError as e:
            if e.returncode == 1:
                return None
            raise

    def windows(self):
        """Top-level windows: list of dicts hwnd, pid, visible, cls, title."""
        rows = []
        for line in self.wintool("list").splitlines():
            parts = line.rstrip("\r").split("\t", 4)
            if len(parts) == 5:
                rows.append({"hwnd": parts[0], "pid": int(parts[1]), "visible": parts[2] == "1",
                             "cls": parts[3], "title": parts[4]})
        return rows

    def close_windows_titled(self, title, timeout_ms=5000):
        """Closes every top-level window titled `title` (e.g. explorer windows a test opened);
        returns how many there were."""
        hwnds = [w["hwnd"] for w in self.windows() if w["title"] == title]
        for hwnd in hwnds:
            self.wintool_run("close", hwnd)
        for hwnd in hwnds:
            self.wintool_run("wait-gone", hwnd, str(timeout_ms), timeout=30 + timeout_ms / 1000.0)
        return len(hwnds)

    # ---- registry -------------------------------------------------------

    @staticmethod
    def _reg_view_args(view):
        """wintool's leading option for a registry view: None is wintool's own view (that of a
        program of the session's width that asks for none), "32" or "64" that view."""
        if view is None:
            return []
        if view not in ("32", "64"):
            raise HarnessError("registry view %r: expected None, \"32\" or \"64\"" % (view,))
        return ["--view=" + view]

    def reg_query(self, key, value=None, view=None):
        """With `value`: a RegValue (type, data) or None when the key or value is missing.
        Without: a RegKey (subkeys, values) or None when the key is missing.
        The empty name "" is the key's default value. `view`: see _reg_view_args."""
        if value is not None:
            try:
                out = self.wintool("regread", *self._reg_view_args(view), key, value)
            except WintoolError as e:
                if e.returncode == 3:
                    return None
                raise
            type_name, _, hex_data = out.strip().partition(" ")
            return RegValue(type_name, bytes.fromhex(hex_data))
        try:
            out = self.wintool("regenum", *self._reg_view_args(view), key)
        except WintoolError as e:
            if e.returncode == 3:
                return None
            raise
        result = RegKey()
        for line in out.splitlines():
            parts = line.rstrip("\r").split("\t")
            if parts[0] == "K" and len(parts) == 2:
                result.subkeys.append(parts[1])
            elif parts[0] == "V" and len(parts) == 4:
                result.values[parts[1]] = RegValue(parts[2], bytes.fromhex(parts[3]))
        return result

    def reg_dwords(self, key, view=None):
        """{name: signed value} of a key's REG_DWORD values in `view`, or None without the key."""
        found = self.reg_query(key, view=view)
        if found is None:
            return None
        return {name: value.int32 for name, value in found.values.items() if value.type == "REG_DWORD"}

    def reg_add(self, key, value, type, data, view=None):
        """Writes one value (creating the key). data: int for REG_DWORD/REG_QWORD, str for
        REG_SZ/REG_EXPAND_SZ, list of str for REG_MULTI_SZ, bytes for anything else."""
        if isinstance(data, (bytes, bytearray)):
            text = bytes(data).hex()
        elif isinstance(data, (list, tuple)):
            text = "|".join(data)
        else:
            text = str(data)
        self.wintool("regwrite", *self._reg_view_args(view), key, value, type, text)

    def reg_delete_key(self, key, view=None):
        """Deletes a key with everything below it; a missing key is fine."""
        self.wintool("regdelkey", *self._reg_view_args(view), key)

    def reg_delete_value(self, key, value, view=None):
        self.wintool("regdelvalue", *self._reg_view_args(view), key, value)

    # ---- screen ----------------------------------------------------------

    def screenshot(self, path_png, timeout=30):
        """A PNG of the whole virtual screen."""
        path_png = Path(path_png)
        path_png.parent.mkdir(parents=True, exist_ok=True)
        xwd = path_png.with_suffix(".xwd")
        try:
            subprocess.run(["xwd", "-root", "-silent", "-display", self.display, "-out", str(xwd)],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout, check=True)
            subprocess.run(["convert", "xwd:" + str(xwd), "png:" + str(path_png)],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout, check=True)
        except FileNotFoundError as e:
            raise HarnessError("screenshot needs xwd and convert (x11-apps, imagemagick): %s" % e)
        except subprocess.CalledProcessError as e:
            raise HarnessError("screenshot failed: %s %s" % (e, e.stderr.decode("utf-8", "replace")))
        except subprocess.TimeoutExpired as e:
            raise HarnessTimeout("screenshot: %s" % e)
        finally:
            xwd.unlink(missing_ok=True)
        return path_png

    # ---- waiting ----------------------------------------------------------

    @staticmethod
    def wait_until(predicate, timeout, interval=0.05, what="condition"):
        """Polls `predicate` until it returns a true value (returned) or `timeout` s pass."""
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise HarnessTimeout("%s not met within %s s" % (what, timeout))
            time.sleep(interval)


_current = None


def session():
    """The Session of this test run (made by `tests/e2e/session.py start`)."""
    global _current
    directory = session_dir()
    state = read_state(directory)
    if state and state.get("status") == health.HUNG:
        hung = state.get("hung") or {}
        raise SessionHung("this session's Wine server stopped answering after: %s; the state of its processes "
                          "is in %s (the session must be restarted)" % (hung.get("after"), hung.get("report")))
    if not state or state.get("status") != "ready":
        raise HarnessError(
            "no running end-to-end session in %s: start one with `python3 tests/e2e/session.py --arch %s "
            "start` (CTest does this through a fixture per session; set E2E_SESSION_DIR for a private one)"
            % (directory, session_arch()))
    if not pid_alive(state.get("xvfb_pid")):
        raise HarnessError("the session's Xvfb (pid %s, display %s) is gone: restart the session"
                           % (state.get("xvfb_pid"), state.get("display")))
    if _current is None or _current.state != state:
        _current = Session(state, directory)
    return _current
