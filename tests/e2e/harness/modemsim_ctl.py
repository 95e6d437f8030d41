#!/usr/bin/env python3
"""Install, start, stop, script and read the simulated modem driver in a Wine prefix.

    modemsim_ctl.py [--prefix DIR] [--name NAME] [--arch x86_64|i686] COMMAND ...

    install [--sys FILE] [--demand]   copy the driver into the prefix and create its service
                                      (start type auto unless --demand)
    start | stop | uninstall          sc start / sc stop / stop, sc delete and remove the file
    status                            is \\\\.\\NAME open-able? (via `wine sc query`)
    script SETTING=VALUE ...          set REG_DWORD script values (VALUE may be negative or 0x..)
    unscript                          remove every script value
    log [--raw]                       print the request log (decoded, or as written)
    clear-log                         empty the request log

The prefix defaults to $WINEPREFIX, else ~/.wine; the name to "modemsim"; the architecture
to x86_64 (i686: a prefix of the Wine that the end-to-end harness runs the 32-bit programs
on, scripts/i686/; the driver is the system's own: dist/x86_64/modemsim.sys under WoW64, as
on 64-bit Windows, dist/i686/modemsim.sys where the 32-bit Wine runs emulated). README.md beside this file describes the driver, the settings and
the log. A module of the end-to-end harness (Python 3 standard library only), which uses it
for the same jobs; it runs Wine as the rest of the harness does (wine.py). From the command
line: scripts/with-harness.sh scripts.modemsim_ctl COMMAND ...
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

from . import wine as harness_wine

DEFAULT_NAME = "modemsim"
IOCTL_REQUEST = 0x222000
IOCTL_RESET = 0x22A004  # the driver's own code: needs a handle opened for writing
CMD_START = 0xF0000003
CMD_STOP = 0xF0000004

# Driver statuses (dwStatus) for requests it does not accept.
STATUS_OK = 0
STATUS_UNKNOWN_COMMAND = 1
STATUS_UNKNOWN_TEST = 2
STATUS_NOT_STARTED = 3
STATUS_NO_ROOM = 4

SETTINGS = ("Status", "Verdict", "ReplyBytes", "LeaveStatus", "DataLength", "NtStatus", "DelayMs")
SETTING_NAME = re.compile(r"^(%s)(_(Start|Stop|Other))?(_\d+)?$" % "|".join(SETTINGS))

# Completion statuses a script may not ask for: the driver completes every request at
# once, so it cannot also leave it pending.
STATUS_PENDING = 0x103
REFUSED_VALUES = {"NtStatus": (STATUS_PENDING,)}

WINE_TIMEOUT = 60


class ModemSimError(RuntimeError):
    pass


def service_key(name=DEFAULT_NAME):
    return "HKLM\\System\\CurrentControlSet\\Services\\" + name


def parameters_key(name=DEFAULT_NAME):
    return service_key(name) + "\\Parameters"


def driver_windows_path(name=DEFAULT_NAME):
    return "C:\\windows\\system32\\drivers\\%s.sys" % name


def log_path(prefix, name=DEFAULT_NAME):
    """Where the driver appends its log (\\SystemRoot\\System32\\LogFiles\\modemsim\\NAME.log, a folder
    only SYSTEM and administrators can write; in a Wine prefix under C:\\windows\\system32, unless
    LogFile is set)."""
    return Path(prefix) / "drive_c" / "windows" / "system32" / "LogFiles" / "modemsim" / (name + ".log")


def check_setting_name(setting):
    if not SETTING_NAME.match(setting):
        raise ModemSimError(
            "unknown modemsim setting %r: use <Setting>[_Start|_Stop|_Other][_<testid>] with Setting one of %s"
            % (setting, ", ".join(SETTINGS)))


def check_setting(setting, value):
    """A script value the driver would take: a known name and, where a value cannot be
    honoured (NtStatus = STATUS_PENDING), an error before anything is written."""
    check_setting_name(setting)
    if value is None:
        return
    base = setting.split("_", 1)[0]
    if dword(value) in REFUSED_VALUES.get(base, ()):
        raise ModemSimError("modemsim setting %s=0x%x is refused: a request it completes cannot be left pending"
                            % (setting, dword(value)))


def dword(value):
    """An int (negative allowed, as the signed status is) or bool as the REG_DWORD's unsigned value."""
    value = int(value)
    if not -0x80000000 <= value <= 0xFFFFFFFF:
        raise ModemSimError("value %d does not fit a REG_DWORD" % value)
    return value & 0xFFFFFFFF


def run_wine(wine, args, timeout=WINE_TIMEOUT):
    """Runs the Windows program args[0] with args[1:] under `wine` (a harness Wine: its
    command() and env) with output to files (a pipe would be held open by Wine's helper
    processes). Returns (returncode, stdout, stderr)."""
    cmd = wine.command(args[0], args[1:])
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            proc = subprocess.run(cmd, env=wine.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise ModemSimError("`%s` did not finish within %d s" % (" ".join(cmd), timeout))
        except OSError as e:
            raise ModemSimError("`%s` could not start: %s" % (" ".join(cmd), e))
        out.seek(0)
        err.seek(0)
        return (proc.returncode, out.read().decode("utf-8", "replace"),
                err.read().decode("utf-8", "replace"))


def install(wine, prefix, sys_file, name=DEFAULT_NAME, start_type="auto", timeout=WINE_TIMEOUT):
    """Copies the image to C:\\windows\\system32\\drivers\\NAME.sys and creates the kernel
    service NAME. start_type "auto" makes Wine load it again whenever its wineserver
    (re)starts; "demand" loads it only on `sc start`."""
    sys_file = Path(sys_file)
    if not sys_file.is_file():
        raise ModemSimError("driver image %s not found (build it: make)" % sys_file)
    drivers = Path(prefix) / "drive_c" / "windows" / "system32" / "drivers"
    if not drivers.is_dir():
        raise ModemSimError("%s is not an initialised Wine prefix (no %s)" % (prefix, drivers))
    shutil.copyfile(sys_file, drivers / (name + ".sys"))
    rc, out, err = run_wine(wine, ["sc", "create", name, "type=", "kernel", "start=", start_type,
                                  "binPath=", driver_windows_path(name)], timeout)
    if rc != 0 and "1073" not in out + err:  # 1073: the service exists already
        raise ModemSimError("sc create %s failed (exit %d): %s %s" % (name, rc, out.strip(), err.strip()))


def start(wine, name=DEFAULT_NAME, timeout=WINE_TIMEOUT, attempts=3):
    """sc start, then sc query: Wine's sc prints nothing when it fails (not even for
    "already running"), and right after a prefix is made a second service manager can
    answer "no such service" for a moment."""
    for attempt in range(attempts):
        rc, out, err = run_wine(wine, ["sc", "start", name], timeout)
        if rc == 0 and "RUNNING" in out:
            return
        state = query(wine, name, timeout)
        if re.search(r"STATE\s*:\s*4\s+RUNNING", state):
            return
        if attempt + 1 < attempts:
            time.sleep(1.0)
    raise ModemSimError("the driver %s did not start: `sc start` exit %d %s %s; sc query: %s"
                        % (name, rc, out.strip(), err.strip(), state.strip() or "(nothing)"))


def stop(wine, name=DEFAULT_NAME, timeout=WINE_TIMEOUT):
    rc, out, err = run_wine(wine, ["sc", "stop", name], timeout)
    if rc != 0 and "1062" not in out + err:  # 1062: not started
        raise ModemSimError("sc stop %s failed (exit %d): %s %s" % (name, rc, out.strip(), err.strip()))


def uninstall(wine, prefix, name=DEFAULT_NAME, timeout=WINE_TIMEOUT):
    run_wine(wine, ["sc", "stop", name], timeout)
    run_wine(wine, ["sc", "delete", name], timeout)
    image = Path(prefix) / "drive_c" / "windows" / "system32" / "drivers" / (name + ".sys")
    if image.exists():
        image.unlink()


def query(wine, name=DEFAULT_NAME, timeout=WINE_TIMEOUT):
    rc, out, err = run_wine(wine, ["sc", "query", name], timeout)
    return out if rc == 0 else (out + err)


def script_with_reg(wine, name=DEFAULT_NAME, timeout=WINE_TIMEOUT, **settings):
    """Sets script values with `wine reg add` (slow but needs nothing built)."""
    for setting, value in settings.items():
        check_setting(setting, value)
    for setting, value in settings.items():
        if value is None:
            run_wine(wine, ["reg", "delete", parameters_key(name), "/v", setting, "/f"], timeout)
            continue
        rc, out, err = run_wine(wine, ["reg", "add", parameters_key(name), "/v", setting, "/t", "REG_DWORD",
                                      "/d", str(dword(value)), "/f"], timeout)
        if rc != 0:
            raise ModemSimError("reg add %s failed: %s %s" % (setting, out.strip(), err.strip()))


def unscript_with_reg(wine, name=DEFAULT_NAME, timeout=WINE_TIMEOUT):
    run_wine(wine, ["reg", "delete", parameters_key(name), "/f"], timeout)


# ---- the log ---------------------------------------------------------------

@dataclass
class LogRecord:
    """One line of the driver's log.

    kind: "REQ" for a device I/O control request, or "LOAD", "OPEN", "CLOSE", "RESET";
          "LOST" (with count=N) when N lines never reached the file: full= the writer fell
          behind, open= the file did not open (or was a reparse point), write= the write
          failed, stopped= still queued when the unload stopped waiting.
    time: milliseconds of the performance counter when it arrived (monotonic; under
          Wine the host's CLOCK_MONOTONIC_RAW), wall: milliseconds since 1970 (UTC).
    For REQ: code, length (input bytes received), out_length, raw (the input block as it
    arrived, at most 1024 bytes kept), nt_status and information (how the request was
    completed) and reply (the first `information` bytes of the buffer as completed)."""
    kind: str
    time: float
    wall: float
    code: int = 0
    length: int = 0
    out_length: int = 0
    raw: bytes = b""
    nt_status: int = 0
    information: int = 0
    reply: bytes = b""

    def _field(self, block, index):
        offset = 4 * index
        if len(block) < offset + 4:
            return None
        return struct.unpack_from("<I", block, offset)[0]

    command = property(lambda self: self._field(self.raw, 0))
    data_length = property(lambda self: self._field(self.raw, 1))
    reserved = property(lambda self: self._field(self.raw, 2))
    status_raw = property(lambda self: self._field(self.raw, 3))
    param1 = property(lambda self: self._field(self.raw, 4))
    param2 = property(lambda self: self._field(self.raw, 5))
    param3 = property(lambda self: self._field(self.raw, 6))
    param4 = property(lambda self: self._field(self.raw, 7))

    @property
    def status(self):
        """dwStatus as sent, signed (-1 for 0xFFFFFFFF)."""
        v = self.status_raw
        return None if v is None else struct.unpack("<i", struct.pack("<I", v))[0]

    @property
    def payload(self):
        return self.raw[32:]

    @property
    def test_id(self):
        return self.param2

    @property
    def reply_status(self):
        v = self._field(self.reply, 3)
        return None if v is None else struct.unpack("<i", struct.pack("<I", v))[0]

    @property
    def reply_data_length(self):
        return self._field(self.reply, 1)

    @property
    def reply_payload(self):
        return self.reply[32:]


def parse_log(text):
    lines = text.split("\n")
    # The last piece is empty when the log ends with a newline, or a line the
    # driver is writing right now: either way not a record yet.
    lines.pop()
    records = []
    for line in lines:
        parts = line.split()
        if not parts:
            continue
        fields = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
        try:
            record = LogRecord(kind=parts[0], time=float(fields["t"]), wall=float(fields["wall"]))
            if record.kind == "REQ":
                record.code = int(fields["code"], 16)
                record.length = int(fields["in"])
                record.out_length = int(fields["out"])
                record.raw = bytes.fromhex(fields["data"])
                record.nt_status = int(fields["nt"], 16)
                record.information = int(fields["info"])
                record.reply = bytes.fromhex(fields["reply"])
        except (KeyError, ValueError) as e:
            raise ModemSimError("unreadable modemsim log line %r: %s" % (line, e))
        records.append(record)
    return records


def read_log(prefix, name=DEFAULT_NAME):
    path = log_path(prefix, name)
    if not path.exists():
        return []
    return parse_log(path.read_text("ascii", "replace"))


def describe(record):
    if record.kind != "REQ":
        return "%12.3f %s" % (record.time, record.kind)
    names = {CMD_START: "start", CMD_STOP: "stop"}
    if record.command is None:
        what = "short block (%d bytes)" % record.length
    else:
        what = "%s test=%s p1=%s len=%s status=%d payload=%s" % (
            names.get(record.command, hex(record.command)), record.param2, record.param1,
            record.data_length, record.status, record.payload.hex())
    return "%12.3f REQ %s -> nt=0x%08x info=%d reply status=%s payload=%s" % (
        record.time, what, record.nt_status, record.information, record.reply_status,
        record.reply_payload.hex())


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prefix", default=os.environ.get("WINEPREFIX", str(Path.home() / ".wine")))
    parser.add_argument("--name", default=DEFAULT_NAME)
    parser.add_argument("--arch", default="x86_64",
                        help="the prefix's Wine: x86_64, or i686 for a prefix of the Wine of scripts/i686/")
    sub = parser.add_subparsers(dest="command", required=True)
    p_install = sub.add_parser("install")
    p_install.add_argument("--sys", help="the driver image (default dist/<the system's arch>/modemsim.sys)")
    p_install.add_argument("--demand", action="store_true")
    sub.add_parser("start")
    sub.add_parser("stop")
    sub.add_parser("uninstall")
    sub.add_parser("status")
    p_script = sub.add_parser("script")
    p_script.add_argument("settings", nargs="+", metavar="SETTING=VALUE")
    sub.add_parser("unscript")
    p_log = sub.add_parser("log")
    p_log.add_argument("--raw", action="store_true")
    sub.add_parser("clear-log")
    args = parser.parse_args(argv)

    try:
        try:
            wine = harness_wine.wine_for(args.prefix, os.environ.get("DISPLAY"), arch=args.arch)
        except ValueError as e:
            raise ModemSimError(str(e))
        if args.command == "install":
            image = args.sys or (harness_wine.REPO / "dist" / harness_wine.driver_arch(args.arch) / "modemsim.sys")
            install(wine, args.prefix, image, args.name, "demand" if args.demand else "auto")
            print("installed %s as %s" % (args.name, driver_windows_path(args.name)))
        elif args.command == "start":
            start(wine, args.name)
            print("%s running: \\\\.\\%s" % (args.name, args.name))
        elif args.command == "stop":
            stop(wine, args.name)
        elif args.command == "uninstall":
            uninstall(wine, args.prefix, args.name)
        elif args.command == "status":
            print(query(wine, args.name).strip())
        elif args.command == "script":
            settings = {}
            for item in args.settings:
                key, sep, value = item.partition("=")
                if not sep:
                    raise ModemSimError("expected SETTING=VALUE, got %r" % item)
                settings[key] = None if value == "" else int(value, 0)
            script_with_reg(wine, args.name, **settings)
        elif args.command == "unscript":
            unscript_with_reg(wine, args.name)
        elif args.command == "log":
            if args.raw:
                path = log_path(args.prefix, args.name)
                sys.stdout.write(path.read_text() if path.exists() else "")
            else:
                for record in read_log(args.prefix, args.name):
                    print(describe(record))
        elif args.command == "clear-log":
            path = log_path(args.prefix, args.name)
            if path.exists():
                path.write_bytes(b"")
    except ModemSimError as e:
        print("modemsim_ctl: %s" % e, file=sys.stderr)
        return 1
    return 0
