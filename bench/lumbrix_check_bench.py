#!/usr/bin/env python3
"""Benchmark (not a test): lumbrix-check.exe on the most expensive files of up to 4 MiB.

A check reads the file once and runs Lumbrix's own start-up over it; its cost is the reads that
the counts of the file ask for (up to 1,000 rules of 1,000 value names) and a look-up in the file
for each. Each file below is built to make one kind of work as large as the size limit allows:

  sections  1.3 million sections before 1,000 rules of Del_ItemNum=1000, each read as far as it goes
  keys      the same rules, with as many keys as fit before the ones the rules read
  values    1,000 rules whose value names are as long as the file allows
  findings  the most rule sections that no rule number reaches (one finding each)
  maximal   the largest real file: 1,000 rules of 1,000 value names, every name present
  paths     251 rules whose key paths are as long as they are read (255 characters each) and
            whose 1,000 value names are short: the most deletions, each of a long path

It prints, per file, its size, the exit status, the time of a check (best of BENCH_REPEAT runs,
default 3) and the size of what it prints, and last the worst time. Each file lies at a path of
FINDINGS_PATH characters, as Wine gives it to the tool (every finding repeats the path): findings
of one kind past the first ten are counted, not listed, so the findings file's 182,000 findings
print a few KB (48 MB when each had its line). Then, for the paths file, the time, peak memory and output
size of a check with and without --json and --registry (the dry run reads this prefix's registry,
where the keys do not exist; the registry's own part is bounded by the clean-up's bound). Under Wine a process start alone costs about half a second:
the time of `lumbrix-check.exe --version` is printed for scale. Runs in the end-to-end session
(`make bench` starts one); BENCH_FILES (space-separated) narrows it down, and BENCH_CHECK names
another lumbrix-check.exe to measure (an older build, for the figures before a change).
"""
import os
import sys
import time

from harness import session

from .measured_run import run_measured

LIMIT = 4 * 1024 * 1024
FINDINGS_PATH = 204
RULES = 1000
ITEMS = 1000


def rule(n, items_present=0, value=b"v", junk=0):
    """A rule section that deletes Del_ItemNum=1000 values of one named key, unchecked: the
    engine reads every one of its value names, and the check looks each up."""
    text = b"[Del_Registry_%d]\r\n" % n
    text += b"".join(b"J%d=1\r\n" % k for k in range(junk))
    text += (b"Del_RootKey=HKEY_CURRENT_USER\r\nDel_StartKey=Software\\Bench\r\nDel_CheckParentKey=Old\r\n"
             b"Del_DoubleCheck=0\r\nDel_Type=1\r\nDel_ItemNum=%d\r\n" % ITEMS)
    text += b"".join(b"Del_Item%d=%s\r\n" % (k, value) for k in range(items_present))
    return text


HEAD = b"[Del_Registry]\r\nDel_RegNum=%d\r\n" % RULES


def sections_file():
    rules = b"".join(rule(n) for n in range(RULES))
    filler = b"[]\n" * ((LIMIT - len(HEAD) - len(rules)) // 3)
    return HEAD + filler + rules


def keys_file():
    rules = b"".join(rule(n) for n in range(1, RULES))
    first = rule(0)
    junk = (LIMIT - len(HEAD) - len(rules) - len(first)) // len(b"J100000=1\r\n")
    return HEAD + rule(0, junk=junk) + rules


def values_file():
    rules = b"".join(rule(n, items_present=1) for n in range(RULES))
    # One value name per rule, each as long as an even share of what is left.
    spare = LIMIT - len(HEAD) - len(rules)
    long_value = b"v" * (spare // RULES)
    return HEAD + b"".join(rule(n, items_present=1, value=long_value) for n in range(RULES))


def findings_file():
    head = b"[Del_Registry]\r\nDel_RegNum=1\r\n[Del_Registry_0]\r\nDel_Type=0\r\n"
    out = [head]
    size = len(head)
    n = 1000000
    while True:
        line = b"[Del_Registry_%d]\n" % n
        if size + len(line) > LIMIT:
            break
        out.append(line)
        size += len(line)
        n += 1
    return b"".join(out)


def maximal_file():
    text = HEAD
    for n in range(RULES):
        section = rule(n, items_present=ITEMS, value=b"x")
        if len(text) + len(section) > LIMIT:
            break
        text += section
    return text


def paths_file():
    """251 rules of 15.7 KB: three key paths of 254 characters (read whole into 256 bytes) and
    1,000 value names of two characters, each its own."""
    long_key = b"\\".join([b"K" * 84] * 3)
    out = [b"[Del_Registry]\nDel_RegNum=251\n"]
    for n in range(251):
        out.append(b"[Del_Registry_%d]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=%s\n"
                   b"Del_CheckSubKey=%s\nDel_DoubleCheck=0\nDel_Type=1\nDel_ItemNum=%d\n"
                   % (n, long_key, long_key, long_key, ITEMS))
        digits = b"0123456789abcdefghijklmnopqrstuv"
        out.append(b"".join(b"Del_Item%d=%c%c\n" % (k, digits[k % 32], digits[k // 32]) for k in range(ITEMS)))
    return b"".join(out)


FILES = {
    "sections": sections_file,
    "keys": keys_file,
    "values": values_file,
    "findings": findings_file,
    "maximal": maximal_file,
    "paths": paths_file,
}


def measured(s, exe, args, out_path, timeout=1800):
    """Runs a program to its end with its output in `out_path`: (seconds, exit status, peak
    resident MiB of the process, as the kernel accounts it)."""
    with open(out_path, "wb") as out:
        status, wall, usage = run_measured(s, exe, args, timeout, stdout=out)
    return wall, status, usage.ru_maxrss / 1024.0


def main():
    s = session()
    exe = os.environ.get("BENCH_CHECK") or s.exe("lumbrix-check.exe")
    repeat = int(os.environ.get("BENCH_REPEAT", "3"))
    names = os.environ.get("BENCH_FILES", " ".join(FILES)).split()
    folder = s.temp_dir()
    # A folder whose files' paths, as the tool is given them, are FINDINGS_PATH characters long.
    name_length = len("findings.dat")
    while len(s.win_path(folder)) + 1 + name_length < FINDINGS_PATH:
        room = FINDINGS_PATH - len(s.win_path(folder)) - 2 - name_length
        folder = folder / ("p" * max(1, min(60, room)))
    folder.mkdir(parents=True, exist_ok=True)

    def timed(args):
        best = None
        result = None
        for _ in range(repeat):
            start = time.monotonic()
            result = s.run(exe, args, timeout=1800)
            elapsed = time.monotonic() - start
            best = elapsed if best is None else min(best, elapsed)
        return best, result

    start_only, _ = timed(["--version"])
    print("lumbrix-check.exe on the most expensive files within the 4 MiB limit (best of %d runs)" % repeat)
    print("%-9s %10s %6s %9s %10s  %s" % ("file", "bytes", "status", "time_s", "out_bytes", "first finding"))
    worst = None
    for name in names:
        content = FILES[name]()
        assert len(content) <= LIMIT, (name, len(content))
        path = folder / (name + ".dat")
        path.write_bytes(content)
        elapsed, result = timed([s.win_path(path)])
        if result.returncode not in (0, 1, 2) or result.stderr:
            print("%s: lumbrix-check failed (%d): %s" % (name, result.returncode, result.stderr[-2000:]))
            return 1
        first = next((line.split(": ", 1)[1] for line in result.stdout.splitlines() if ": " in line), "")
        print("%-9s %10d %6d %9.2f %10d  %s" % (name, len(content), result.returncode, elapsed,
                                                len(result.stdout.encode("latin-1", "replace")), first[:60]))
        sys.stdout.flush()
        if worst is None or elapsed > worst[1]:
            worst = (name, elapsed)
        path.unlink()
    print("process start alone (--version): %.2f s; the files' path: %d characters" %
          (start_only, len(s.win_path(folder / "findings.dat"))))
    print("worst-case check time: %.2f s (%s)" % (worst[1], worst[0]))

    if "paths" in names:
        path = folder / "paths.dat"
        path.write_bytes(paths_file())
        print()
        print("the paths file (%d bytes): time, peak memory and output of one run each" % path.stat().st_size)
        print("%-22s %6s %9s %9s %12s" % ("options", "status", "time_s", "peak_MiB", "output_bytes"))
        for options in ([], ["--json"], ["--registry"], ["--registry", "--json"]):
            out_path = folder / "paths.out"
            elapsed, status, peak = measured(s, exe, options + [s.win_path(path)], out_path)
            print("%-22s %6d %9.2f %9.1f %12d" % (" ".join(options) or "(none)", status, elapsed, peak,
                                                  out_path.stat().st_size))
            sys.stdout.flush()
            out_path.unlink()
        path.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
