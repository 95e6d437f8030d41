#!/usr/bin/env python3
"""Benchmark (not a test): Lumbrix's registry clean-up walk under Wine over the real registry.

For 1,000, 10,000 and 100,000 subkeys of one start key, regclean_runner.exe makes the keys inside
the program (a few registry calls each), runs one checked rule over the subkeys of the start key
with the real Win32 adapters, and prints the time per subkey. A time per subkey that stays the same
across the sizes is linear growth.

Variants:  fail    no subkey passes the check: the walk and the check alone
           pass    every subkey passes the check and loses one value (delete type 1)
           delete  every subkey passes and is deleted (delete type 3)
"us/call" is one registry round trip (RegQueryValueExA) timed in the same run, for scale: the
walk makes about five per subkey (name, open, read, close, the action), and a delete-type-1 action
also reads Del_Item0 from the configuration file. On a busy machine both columns move together.

Then a clean-up whose counts are far beyond any real file (Del_RegNum=2147483647 with no rule
sections, and one rule with Del_ItemNum=2147483647), which Lumbrix runs up to its limits: the time
it takes is what such a file costs now, where the unbounded counts took hours.

Runs in the end-to-end session (`make bench` starts one); BENCH_SIZES and BENCH_VARIANTS
(space-separated) narrow it down.
"""
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from harness import session  # noqa: E402

SIZES = [int(n) for n in os.environ.get("BENCH_SIZES", "1000 10000 100000").split()]
VARIANTS = os.environ.get("BENCH_VARIANTS", "fail pass delete").split()


def main():
    s = session()
    runner = s.exe("regclean_runner.exe")
    print("Registry clean-up walk, real Wine registry (regclean_runner bench)")
    header = "%-7s %8s %9s %8s %10s %8s %11s %7s" % (
        "variant", "subkeys", "create_s", "walk_s", "us/subkey", "us/call", "subkey/call", "left")
    print(header)
    for variant in VARIANTS:
        for n in SIZES:
            result = s.run(runner, ["bench", str(n), variant], timeout=1800)
            if result.returncode != 0:
                print("regclean_runner bench %d %s failed (%d): %s" % (n, variant, result.returncode,
                                                                      result.stderr[-2000:]))
                return 1
            fields = dict(item.split("=", 1) for item in result.stdout.split() if "=" in item)
            per_subkey = float(fields["us_per_subkey"])
            per_call = float(fields["us_per_registry_call"])
            print("%-7s %8d %9s %8s %10.1f %8.1f %11.1f %7s" % (
                variant, n, fields["create_s"], fields["walk_s"], per_subkey, per_call,
                per_subkey / per_call, fields["left"]))
            sys.stdout.flush()

    result = s.run(runner, ["limits"], timeout=600)
    if result.returncode != 0:
        print("regclean_runner limits failed (%d): %s" % (result.returncode, result.stderr[-2000:]))
        return 1
    fields = dict(item.split("=", 1) for item in result.stdout.split() if "=" in item)
    print()
    print("Counts of 2147483647, run up to the limits (regclean_runner limits)")
    print("Del_RegNum   -> %s rules on their defaults: %s s" % (fields["max_rules"], fields["rules_s"]))
    print("Del_ItemNum  -> %s of %s named values deleted (%s left): %s s" % (
        fields["max_values"], fields["values_named"], fields["values_left"], fields["values_s"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
