#!/usr/bin/env python3
"""Runs the cores' unit tests, built as 32-bit Windows programs, under the Wine
that runs the i686 programs in the end-to-end tests (the harness decides which,
and makes the prefix as it makes its own; CTest puts it, tests/e2e, on the
module path): the 64-bit Wine in its WoW64 mode, as on 64-bit Windows, or on a
machine whose processor runs no 32-bit code the emulated 32-bit Wine.

    run_under_wine.py prefix  DIR              make a fresh prefix in DIR/prefix
    run_under_wine.py run     DIR PROGRAM.exe  run one GoogleTest program in it
    run_under_wine.py discard DIR              end the prefix's processes and delete it

One prefix serves every program of a run (making one takes about 10 s); the
programs may run in it side by side. A program passes when it exits with 0 and
its GoogleTest report (--gtest_output=xml) says that it ran tests and none
failed: a Wine that cannot start the program, or a program that ends before
GoogleTest wrote its report, fails. Its output is printed (for the CTest log)
and kept in DIR/<program>.log, with the report DIR/<program>.xml; the Wine
commands of making and ending the prefix log to DIR/wine.log.

Wine's helper processes (wineserver, services, ...) inherit standard output and
error, so every Wine command writes to a file, never to this script's output,
which CTest reads through a pipe until every holder has closed it.
"""
import os
import shutil
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness.errors import HarnessError
from harness.prefix import COMMAND_TIMEOUT, end_server, new_prefix, run_logged, tail
from harness.wine import UnknownArch, stands_for, wine_for

SERVER_LINGER = 60
PROGRAM_TIMEOUT = int(os.environ.get("UNIT_I686_TIMEOUT", "240"))
IMAGE_FILE_MACHINE_I386 = 0x014C


class Failure(Exception):
    pass


class I686Wine:
    """The Wine of the i686 programs, for the prefix in DIR/prefix."""

    def __init__(self, directory):
        base = dict(os.environ)
        # Console programs need no display: nothing of the run reaches one.
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            base.pop(name, None)
        try:
            self.wine = wine_for(directory / "prefix", None, base=base, arch="i686")
            self.where = "as on " + stands_for("i686")
        except UnknownArch as problem:
            raise Failure("no Wine for the i686 programs: %s" % problem)
        self.directory = directory

    def run(self, cmd, log_path, timeout, what, quote_log=True):
        try:
            return run_logged(cmd, self.wine.env, log_path, timeout, what, cwd=self.directory, quote_log=quote_log)
        except HarnessError as problem:
            raise Failure(str(problem))

    def end_server(self, log_path):
        if (self.directory / "prefix").is_dir():
            try:
                end_server(self.wine, log_path)
            except HarnessError as problem:
                raise Failure(str(problem))


def make_prefix(directory):
    directory.mkdir(parents=True, exist_ok=True)
    wine = I686Wine(directory)
    log_path = directory / "wine.log"
    log_path.write_text("")
    ready = directory / "prefix.ready"
    if ready.exists():
        ready.unlink()
    # What an interrupted run left.
    wine.end_server(log_path)
    shutil.rmtree(directory / "prefix", ignore_errors=True)
    (directory / "prefix").mkdir()
    try:
        new_prefix(wine.wine, directory / "prefix", log_path)
    except HarnessError as problem:
        raise Failure(str(problem))
    # A server that outlives each program by SERVER_LINGER seconds takes over: the
    # programs of the run, one after the other, find Wine's services running in it. It
    # still ends on its own when a run is interrupted.
    rc = wine.run(wine.wine.server("-p%d" % SERVER_LINGER), log_path, COMMAND_TIMEOUT, "wineserver -p")
    if rc != 0:
        raise Failure("%s did not start (exit %d). Its output:\n%s" % (wine.wine.wineserver, rc, tail(log_path)))
    ready.write_text(wine.where + "\n")
    print("unit-i686: prefix %s ready, for the programs %s" % (directory / "prefix", wine.where))


def discard_prefix(directory):
    problem = None
    if (directory / "prefix").is_dir():
        try:
            I686Wine(directory).end_server(directory / "wine.log")
        except Failure as failure:
            problem = failure
    # Deleted even when its server could not be ended: it is some 700 MB.
    if (directory / "prefix.ready").exists():
        (directory / "prefix.ready").unlink()
    shutil.rmtree(directory / "prefix", ignore_errors=True)
    print("unit-i686: prefix %s deleted" % (directory / "prefix"))
    if problem:
        raise problem


def pe_machine(program):
    """The machine field of a PE image's file header, or None when it is not one."""
    with open(program, "rb") as image:
        head = image.read(4096)
    if head[:2] != b"MZ" or len(head) < 64:
        return None
    offset = int.from_bytes(head[60:64], "little")
    if head[offset:offset + 4] != b"PE\0\0":
        return None
    return int.from_bytes(head[offset + 4:offset + 6], "little")


def report_counts(report):
    """(tests, failures, errors) of a GoogleTest XML report."""
    root = ElementTree.parse(report).getroot()
    return tuple(int(root.get(name, "0")) for name in ("tests", "failures", "errors"))


def run_program(directory, program):
    if not program.is_file():
        raise Failure("%s is missing: the i686 cross build makes it (`make cross-i686`, or "
                      "`cmake --build build/i686`)" % program)
    machine = pe_machine(program)
    if machine != IMAGE_FILE_MACHINE_I386:
        raise Failure("%s is not a 32-bit (i386) Windows program (machine %s)"
                      % (program, "none" if machine is None else "0x%04x" % machine))
    if not (directory / "prefix.ready").is_file():
        raise Failure("no prefix in %s: the test fixture unit.i686.prefix makes it" % directory)
    wine = I686Wine(directory)
    name = program.stem
    log_path = directory / (name + ".log")
    report = directory / (name + ".xml")
    for stale in (log_path, report):
        if stale.exists():
            stale.unlink()
    # The report's path is relative: the program's working directory is `directory`.
    cmd = wine.wine.command(program, ["--gtest_output=xml:" + report.name] + sys.argv[4:])
    try:
        rc = wine.run(cmd, log_path, PROGRAM_TIMEOUT, name, quote_log=False)
    finally:
        output = log_path.read_text(errors="replace") if log_path.exists() else "(no output)"
        sys.stdout.write(output if output.endswith("\n") else output + "\n")
        sys.stdout.flush()
    if not report.is_file():
        raise Failure("%s left no GoogleTest report (exit %d): Wine did not start it, or it ended "
                      "before its tests were done" % (name, rc))
    tests, failures, errors = report_counts(report)
    if rc != 0 or failures or errors:
        raise Failure("%s failed (exit %d): %d of %d tests failed, %d errors"
                      % (name, rc, failures, tests, errors))
    if tests == 0:
        raise Failure("%s ran no test" % name)
    print("unit-i686: %s passed %d test%s as a 32-bit program %s"
          % (name, tests, "" if tests == 1 else "s", wine.where))


def main(argv):
    if len(argv) < 3 or argv[1] not in ("prefix", "run", "discard") or (argv[1] == "run" and len(argv) < 4):
        sys.stderr.write(__doc__)
        return 2
    directory = Path(argv[2]).resolve()
    try:
        if argv[1] == "prefix":
            make_prefix(directory)
        elif argv[1] == "discard":
            discard_prefix(directory)
        else:
            run_program(directory, Path(argv[3]).resolve())
    except Failure as failure:
        print("unit-i686: FAILED: %s" % failure, flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
