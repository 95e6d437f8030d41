#!/usr/bin/env python3
"""Benchmark (not a test): Lumbrix.exe on the most expensive clean-up files, over a registry built
to match them, under Wine.

Every rule walks the same key of BENCH_SUBKEYS subkeys (default 400), each of which passes the
rule's check, and names Del_ItemNum=1000 values to delete from each: the engine makes a read of
the file and a registry call per value name, per subkey, per rule.

  one      one such rule (189 bytes): 400 x 1,000 value deletions
  rules    1,000 such rules (about 190 KB): a thousand times that
  padded   the same 1,000 rules with the rest of the 4 MiB filled with keys in front of the ones
           the rules read, so that every read of the file looks through them first

and, for the cost of one read of the file, a rule that reads its 1,000 value names once (1,009
reads, 1,002 registry calls), alone (reads), behind 4 MiB of keys in its section (reads-keys) and
behind 4 MiB of empty sections (reads-sections).

It prints, per file, its size and the time from start to exit of Lumbrix.exe (the clean-up's
bound stops the work; the run then ends as every run does, with status 0) and how many of the
subkeys' values were left. BENCH_LUMBRIX names another Lumbrix.exe to time (an older build, for
the figures before the bound); BENCH_FILES (space-separated) narrows the files down and
BENCH_TIMEOUT (seconds, default 900) is how long a run may take before it is stopped.

Last, the worst dry run of lumbrix-check (--registry): a walk that deletes every subkey of a key of
BENCH_WALK_SUBKEYS subkeys (default 80,000; the clean-up's bound stops it after 75,000), where the
dry run asks the registry three more calls for each key it records; then Lumbrix.exe on the same
file (BENCH_WALK_SUBKEYS=0 leaves this out).
Runs in the end-to-end session (`make bench` starts one).
"""
import json
import os
import shutil
import sys
import time

from harness import session
from harness.errors import HarnessTimeout

LIMIT = 4 * 1024 * 1024
BASE = "Software\\LumbrixBoundBench"
WALK = BASE + "\\Walk"
ITEMS = 1000


def rule(n):
    return (b"[Del_Registry_%d]\r\nDel_RootKey=HKEY_CURRENT_USER\r\nDel_StartKey=%s\r\n"
            b"Del_CheckItem=Marker\r\nDel_CheckValue=yes\r\nDel_Type=1\r\nDel_ItemNum=%d\r\n"
            % (n, WALK.encode(), ITEMS))


def head(rules):
    return b"[Del_Registry]\r\nDel_RegNum=%d\r\n" % rules


def one_file():
    return head(1) + rule(0)


def rules_file():
    return head(1000) + b"".join(rule(n) for n in range(1000))


def padded_file():
    body = b"".join(rule(n) for n in range(1000))
    # Keys without a value in the first rule's section, before its keys: a look-up of a key in
    # it compares them all, and a look-up of any other section passes that section's one entry.
    spare = LIMIT - len(head(1000)) - len(body) - len(b"[Del_Registry_0]\r\n")
    first = rule(0)
    header, rest = first.split(b"\r\n", 1)
    padding = b"p\r\n" * (spare // 3)
    return head(1000) + header + b"\r\n" + padding + rest + b"".join(rule(n) for n in range(1, 1000))


def reads_rule():
    """One rule that reads its 1,000 value names once, over one named key: 1,009 reads of the
    file and 1,002 registry calls, for the cost of a read."""
    return (b"[Del_Registry_0]\r\nDel_RootKey=HKEY_CURRENT_USER\r\nDel_StartKey=%s\r\n"
            b"Del_DoubleCheck=0\r\nDel_Type=1\r\nDel_ItemNum=%d\r\n" % (BASE.encode(), ITEMS))


def reads_file():
    return head(1) + reads_rule()


def reads_keys_file():
    header, rest = reads_rule().split(b"\r\n", 1)
    spare = LIMIT - len(head(1)) - len(reads_rule())
    return head(1) + header + b"\r\n" + b"p\r\n" * (spare // 3) + rest


def reads_sections_file():
    spare = LIMIT - len(head(1)) - len(reads_rule())
    return head(1) + b"[]\n" * (spare // 3) + reads_rule()


FILES = {"one": one_file, "rules": rules_file, "padded": padded_file, "reads": reads_file,
         "reads-keys": reads_keys_file, "reads-sections": reads_sections_file}


def build_registry(s, folder, subkeys, walk=WALK):
    lines = ["REGEDIT4", ""]
    for i in range(subkeys):
        lines += ['[HKEY_CURRENT_USER\\%s\\Sub%05d]' % (walk, i), '"Marker"="yes"', '"Keep"="k"', ""]
    path = folder / "walk.reg"
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))
    result = s.run("reg", ["import", s.win_path(path)], timeout=600)
    if result.returncode != 0:
        raise RuntimeError("reg import failed: %s" % result.stderr[-2000:])


def main():
    s = session()
    subkeys = int(os.environ.get("BENCH_SUBKEYS", "400"))
    timeout = int(os.environ.get("BENCH_TIMEOUT", "900"))
    names = os.environ.get("BENCH_FILES", " ".join(FILES)).split()
    source = os.environ.get("BENCH_LUMBRIX") or str(s.exe("Lumbrix.exe"))
    folder = s.temp_dir()
    exe = folder / "Lumbrix.exe"
    shutil.copyfile(source, exe)
    s.reg_delete_key("HKEY_CURRENT_USER\\" + BASE)
    build_registry(s, folder, subkeys)
    print("Lumbrix.exe (%s) on hostile clean-up files, %d subkeys each passing the check" % (source, subkeys))
    print("%-7s %9s %7s %9s %s" % ("file", "bytes", "status", "time_s", "subkeys left"))
    for name in names:
        content = FILES[name]()
        assert len(content) <= LIMIT, (name, len(content))
        (folder / "Lumbrix.dat").write_bytes(content)
        start = time.monotonic()
        try:
            result = s.run(exe, [], timeout=timeout)
            status = "%d" % result.returncode
        except HarnessTimeout:
            status = "killed"
        elapsed = time.monotonic() - start
        key = s.reg_query("HKEY_CURRENT_USER\\" + WALK)
        left = len(key.subkeys) if key is not None else 0
        print("%-7s %9d %7s %9.1f %d" % (name, len(content), status, elapsed, left))
        sys.stdout.flush()
    walk_subkeys = int(os.environ.get("BENCH_WALK_SUBKEYS", "80000"))
    if walk_subkeys:
        dry_walk = BASE + "\\DryRun"
        build_registry(s, folder, walk_subkeys, dry_walk)
        (folder / "Lumbrix.dat").write_bytes(
            b"[Del_Registry]\r\nDel_RegNum=1\r\n[Del_Registry_0]\r\nDel_RootKey=HKEY_CURRENT_USER\r\n"
            b"Del_StartKey=%s\r\nDel_CheckItem=Marker\r\nDel_CheckValue=yes\r\nDel_Type=3\r\n" % dry_walk.encode())
        print()
        print("a walk deleting each of %d subkeys" % walk_subkeys)
        print("%-26s %7s %9s %s" % ("program", "status", "time_s", "result"))
        check = s.exe("lumbrix-check.exe")
        for name, exe, args in (("lumbrix-check --registry", check, ["--registry", "--json",
                                                                      s.win_path(folder / "Lumbrix.dat")]),
                                ("Lumbrix.exe", exe, [])):
            start = time.monotonic()
            result = s.run(exe, args, timeout=timeout)
            elapsed = time.monotonic() - start
            if name == "Lumbrix.exe":
                key = s.reg_query("HKEY_CURRENT_USER\\" + dry_walk)
                what = "%d subkeys left" % (len(key.subkeys) if key is not None else 0)
            else:
                totals = json.loads(result.stdout)["dry_run_totals"]
                what = "%d keys recorded, %d calls, bound reached: %s" % (
                    totals["keys"], totals["calls"], totals["bound_reached"])
            print("%-26s %7d %9.1f %s" % (name, result.returncode, elapsed, what))
            sys.stdout.flush()
    s.reg_delete_key("HKEY_CURRENT_USER\\" + BASE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
