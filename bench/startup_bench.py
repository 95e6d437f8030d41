#!/usr/bin/env python3
"""What each program's run costs against a bare Win32 program that does the same job
(bench/bare_*.c): prints figures, asserts nothing.

Jobs, each started and timed as a whole process (the Wine process that runs the program,
from its start to its exit):

  orvanta   Orvanta.exe /A /TS0 /TM0 /R HKEY_CURRENT_USER\\<key> <driver>: frame, text pane,
            running mark, the driver's presence at the first paint, the seven values, quit;
            against bare_orvanta.exe
  group     Lumbrix.exe making a program group of 50 items over Program Manager DDE, against
            bare_group.exe
  walk      Lumbrix.exe walking 10,000 subkeys with a check that none passes (nothing is
            deleted, so every run walks the same keys), against bare_regwalk.exe

For each: the median wall time, CPU time (user + system) and peak working set (the largest
resident set of the processes the run waited for) of the program and of the bare program,
run in turn (program, bare, program, ...), and the medians of the pairs' ratios program /
bare (wall, CPU) and of the pairs' differences of the peaks.

The i686 programs run on the Wine of scripts/i686/ (the table names it): under emulation
the CPU time and the peak are the emulator's, the wall time includes entering its root.

Runs in the end-to-end session of the architecture in $E2E_ARCH (`make bench` starts
them). BENCH_RUNS (default 5 on x86_64, 3 on i686) sets the runs of each program;
BENCH_JOBS (space-separated) narrows the jobs down; BENCH_PROGRAMS_DIR times the
Orvanta.exe and Lumbrix.exe of another folder (another build) instead of dist/<arch>.
"""
import os
import shutil
import statistics
import sys
from pathlib import Path

from harness import session

from .measured_run import run_measured
from harness.wine import runs_at_machine_speed, stands_for

JOBS = os.environ.get("BENCH_JOBS", "orvanta group walk").split()
REG_BASE = "HKEY_CURRENT_USER\\Software\\StartupBench"
WALK_KEY = "Software\\StartupBench\\Walk"
WALK_SUBKEYS = 10000
GROUP_ITEMS = 50
GROUP_NAME = "Startup Bench"
TIMEOUT_S = 600


class Measured:
    def __init__(self, wall, cpu, peak_kib):
        self.wall = wall
        self.cpu = cpu
        self.peak = peak_kib / 1024.0


def measure(s, exe, args, cwd):
    """Runs one Windows program to its end: (exit status, Measured)."""
    status, wall, usage = run_measured(s, exe, args, TIMEOUT_S, cwd=cwd)
    return status, Measured(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss)


class Job:
    """One job: what to prepare once, how to run the program and the bare program, and
    what to tidy after each run."""
    name = ""
    title = ""

    def __init__(self, s, folder, programs):
        self.s = s
        self.folder = folder
        self.programs = programs

    def prepare(self):
        pass

    def after_run(self):
        pass

    def finish(self):
        pass


class OrvantaJob(Job):
    name = "orvanta"
    title = "Orvanta /A /TS0 /TM0, start to exit"

    def prepare(self):
        self.root = REG_BASE + "\\Orvanta"

    def program(self):
        return self.programs / "Orvanta.exe", ["/A", "/TS0", "/TM0", "/R", self.root, self.s.modemsim.name]

    def bare(self):
        return bare_exe(self.s, "bare_orvanta.exe"), [self.root.split("\\", 1)[1], self.s.modemsim.name]

    def check(self):
        key = self.root + "\\HostBasedModemData\\Parameters\\PropPage\\TestApp"
        running = self.s.reg_query(key, "Running")
        if running is None or running.dword != 1:
            raise SystemExit("%s: no finished run recorded in %s" % (self.name, key))
        self.s.reg_delete_key(self.root)

    def after_run(self):
        self.check()


class GroupJob(Job):
    name = "group"
    title = "Lumbrix, a group of %d items" % GROUP_ITEMS

    def prepare(self):
        items = "".join("%d=C:\\windows\\notepad.exe,Item %02d\n" % (i, i) for i in range(GROUP_ITEMS))
        self.dat = self.folder / "Lumbrix.dat"
        self.dat.write_text("[Program Group]\nFoldName=%s\n[FoldItem]\nDisplayFolder=1\nNumOfFoldItem=%d\n%s"
                            % (GROUP_NAME, GROUP_ITEMS, items), newline="\r\n")
        shutil.copy(self.programs / "Lumbrix.exe", self.folder / "Lumbrix.exe")

    def program(self):
        return self.folder / "Lumbrix.exe", []

    def bare(self):
        return bare_exe(self.s, "bare_group.exe"), [self.s.c_path(self.dat)]

    def after_run(self):
        # Every CreateGroup opens the group's window, which stays open.
        self.s.close_windows_titled(GROUP_NAME)
        folder = self.s.drive_c / "users"
        made = [p for p in folder.glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/%s/*.lnk"
                                       % GROUP_NAME)]
        if len(made) != GROUP_ITEMS:
            raise SystemExit("%s: the group holds %d shortcuts, not %d" % (self.name, len(made), GROUP_ITEMS))
        for path in made:
            path.unlink()


class WalkJob(Job):
    name = "walk"
    title = "Lumbrix, a checked walk over %s subkeys" % format(WALK_SUBKEYS, ",")

    def prepare(self):
        self.dat = self.folder / "Lumbrix.dat"
        self.dat.write_text("[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
                            "Del_StartKey=%s\nDel_CheckItem=Marker\nDel_CheckValue=no\nDel_DoubleCheck=1\n"
                            "Del_Type=1\nDel_ItemNum=1\nDel_Item0=Marker\n" % WALK_KEY, newline="\r\n")
        shutil.copy(self.programs / "Lumbrix.exe", self.folder / "Lumbrix.exe")
        # Every subkey holds the check value "yes"; the rule expects "no", so nothing
        # passes and the keys stay for the next run.
        reg = self.folder / "walk.reg"
        lines = ["REGEDIT4", ""]
        for i in range(WALK_SUBKEYS):
            lines += ["[HKEY_CURRENT_USER\\%s\\K%05d]" % (WALK_KEY, i), '"Marker"="yes"', ""]
        reg.write_text("\r\n".join(lines) + "\r\n")
        self.s.run("reg", ["import", self.s.c_path(reg)], timeout=TIMEOUT_S).check()

    def program(self):
        return self.folder / "Lumbrix.exe", []

    def bare(self):
        return bare_exe(self.s, "bare_regwalk.exe"), [self.s.c_path(self.dat)]

    def after_run(self):
        left = self.s.run("reg", ["query", "HKEY_CURRENT_USER\\%s\\K%05d" % (WALK_KEY, WALK_SUBKEYS - 1),
                                  "/v", "Marker"], timeout=60)
        if left.returncode != 0:
            raise SystemExit("%s: the walk deleted what it should have kept" % self.name)

    def finish(self):
        self.s.reg_delete_key("HKEY_CURRENT_USER\\" + WALK_KEY)


def bare_exe(s, name):
    """A bare program of bench/, built by the cross build of the session's architecture."""
    path = s.repo / "build" / s.arch / "bench" / name
    if not path.is_file():
        raise SystemExit("%s is missing: build it with `make cross-%s`" % (path, s.arch))
    return path


def runtime_name(s):
    version = s.run("--version", timeout=120).stdout.strip() or "Wine"
    said = "%s, %s" % (version, stands_for(s.arch))
    return said if runs_at_machine_speed(s.arch) else said + " (CPU and peak are the emulator's)"


def run_job(job, runs):
    job.prepare()
    program, bare = [], []
    try:
        for _ in range(runs):
            for exe_args, into in ((job.program(), program), (job.bare(), bare)):
                exe, args = exe_args
                rc, figures = measure(job.s, exe, args, job.folder)
                if rc != 0:
                    raise SystemExit("%s: %s ended with %d" % (job.name, Path(exe).name, rc))
                into.append(figures)
                job.after_run()
    finally:
        job.finish()
    return program, bare


def median(figures, field):
    return statistics.median(getattr(f, field) for f in figures)


def paired(program, bare, field, combine):
    return statistics.median(combine(getattr(a, field), getattr(b, field)) for a, b in zip(program, bare))


def main():
    s = session()
    runs = int(os.environ.get("BENCH_RUNS") or (5 if s.arch == "x86_64" else 3))
    programs = Path(os.environ.get("BENCH_PROGRAMS_DIR") or s.dist_dir).resolve()
    print("Start-up against a bare program: %s programs of %s, on %s; medians of %d runs each"
          % (s.arch, programs, runtime_name(s), runs))
    print("%-44s %-8s %8s %8s %9s" % ("job", "program", "wall s", "cpu s", "peak MiB"))
    rows = []
    for job_class in (OrvantaJob, GroupJob, WalkJob):
        if job_class.name not in JOBS:
            continue
        job = job_class(s, s.temp_dir(), programs)
        program, bare = run_job(job, runs)
        for label, figures in (("program", program), ("bare", bare)):
            print("%-44s %-8s %8.3f %8.3f %9.1f" % (job.title if label == "program" else "", label,
                                                    median(figures, "wall"), median(figures, "cpu"),
                                                    median(figures, "peak")))
        rows.append((job.title, program, bare))
        sys.stdout.flush()
    print()
    print("%-44s %10s %10s %16s" % ("job (program / bare)", "wall", "cpu", "peak difference"))
    for title, program, bare in rows:
        print("%-44s %10.2f %10.2f %+12.1f MiB" % (
            title, paired(program, bare, "wall", lambda a, b: a / b), paired(program, bare, "cpu", lambda a, b: a / b),
            paired(program, bare, "peak", lambda a, b: a - b)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
