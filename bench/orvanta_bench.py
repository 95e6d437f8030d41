#!/usr/bin/env python3
"""Orvanta's pace under Wine, measured against the simulated modem driver's request log
(prints figures, asserts nothing):

- scroll test: the interval between scroll steps, from the test's time between its start
  and stop requests less the two 1000 ms waits, divided by its number of steps
  (2 x repeat x (pane lines - 15 + 1)); against the nominal speed x 18 ms; and the whole
  test against its nominal duration (steps x speed x 18 ms + 2000 ms);
- move test: window placements per second (40 per cycle, between the two waits);
- start-up: from the moment the program is started to the driver's first start request;
- peak working set of an automatic move-test run (VmHWM of the Wine process that runs
  Orvanta), with ordinary stop replies and with stops that claim a data length of nearly
  4 GiB.

The log's times come from the performance counter, which under Wine is the host's
CLOCK_MONOTONIC_RAW: the clock read here when the program is started.

Run by `make bench` (scripts/bench.sh) inside its own Wine session; by hand:
    E2E_SESSION_DIR=... PYTHONPATH=tests/e2e python3 bench/orvanta_bench.py
"""
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from harness import session  # noqa: E402
from orvanta_e2e import wait_watching_memory  # noqa: E402

TICK_MS = 18
WAITS_MS = 2000
PANE_MARGIN_LINES = 15
MOVE_PLACEMENTS_PER_CYCLE = 40
RUNS = 3
REG_ROOT = "HKEY_CURRENT_USER\\Software\\OrvantaBench"


def now_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW) * 1000.0


def pane_lines(s):
    """The text pane's line count in the default main window (as the scroll test reads it)."""
    proc = s.start(s.exe("Orvanta.exe"), ["/R", REG_ROOT, s.modemsim.name])
    try:
        hwnd = s.find_window("Orvanta", wait_ms=15000)
        return int(s.wintool("linecount", hwnd, "301"))
    finally:
        proc.kill()


def automatic_run(s, args):
    """One automatic run: (process start time, request log)."""
    s.modemsim.reset()
    started = now_ms()
    proc = s.start(s.exe("Orvanta.exe"), ["/A", "/R", REG_ROOT] + args + [s.modemsim.name])
    rc = proc.wait(300)
    if rc != 0:
        raise SystemExit("Orvanta %s ended with %d" % (" ".join(args), rc))
    log = s.modemsim.log()
    if len(log) != 2:
        raise SystemExit("expected a start and a stop request, the driver got %d requests" % len(log))
    return started, log


def scroll_bench(s, lines, speed, repeat=1):
    steps = 2 * repeat * (lines - PANE_MARGIN_LINES + 1)
    nominal_step = speed * TICK_MS
    nominal_total = steps * nominal_step + WAITS_MS
    totals, startups = [], []
    for _ in range(RUNS):
        started, log = automatic_run(s, ["/TM0", "/TS%d" % repeat, "/US%d" % speed])
        totals.append(log[1].time - log[0].time)
        startups.append(log[0].time - started)
    total = statistics.median(totals)
    step = (total - WAITS_MS) / steps
    print("scroll test, speed %d, repeat %d, pane of %d lines: %d steps" % (speed, repeat, lines, steps))
    print("  interval between steps: %.1f ms measured, %d ms nominal (x%.2f)" % (step, nominal_step, step / nominal_step))
    print("  whole test (start to stop request): %.0f ms measured, %.0f ms nominal (runs: %s)"
          % (total, nominal_total, ", ".join("%.0f" % t for t in totals)))
    return startups


def move_bench(s, cycles):
    placements = cycles * MOVE_PLACEMENTS_PER_CYCLE
    rates, startups, totals = [], [], []
    for _ in range(RUNS):
        started, log = automatic_run(s, ["/TS0", "/TM%d" % cycles])
        total = log[1].time - log[0].time
        totals.append(total)
        rates.append(placements / max(total - WAITS_MS, 1e-3) * 1000.0)
        startups.append(log[0].time - started)
    print("move test, %d cycles (%d placements):" % (cycles, placements))
    print("  %.0f placements per second (median of %s), start to stop %.0f ms"
          % (statistics.median(rates), ", ".join("%.0f" % r for r in rates), statistics.median(totals)))
    return startups


def memory_bench(s):
    variants = (("ordinary stop replies", {}),
                ("stops claiming 0xFFFFFFF0 bytes of data", {"DataLength_Stop": 0xFFFFFFF0}))
    for label, script in variants:
        peaks = []
        for _ in range(RUNS):
            s.modemsim.reset()
            s.modemsim.script(**script)
            proc = s.start(s.exe("Orvanta.exe"), ["/A", "/TS0", "/R", REG_ROOT, s.modemsim.name])
            rc, peak_kb = wait_watching_memory(proc, 300)
            if rc != 0 or peak_kb is None:
                raise SystemExit("Orvanta with %s ended with %d (peak %s)" % (label, rc, peak_kb))
            peaks.append(peak_kb / 1024.0)
        print("peak working set, move test, %s: %.1f MiB (median of %s MiB)"
              % (label, statistics.median(peaks), ", ".join("%.1f" % p for p in peaks)))


def main():
    s = session()
    try:
        lines = pane_lines(s)
        startups = scroll_bench(s, lines, speed=1)
        startups += scroll_bench(s, lines, speed=3)
        startups += move_bench(s, cycles=2)
        startups += move_bench(s, cycles=50)
        memory_bench(s)
        print("start-up: %.0f ms from starting the program (wine Orvanta.exe) to the first start request"
              " (median of %d runs, %.0f..%.0f)" % (statistics.median(startups), len(startups), min(startups),
                                                    max(startups)))
    finally:
        s.reg_delete_key(REG_ROOT)
        s.modemsim.reset()


if __name__ == "__main__":
    main()
