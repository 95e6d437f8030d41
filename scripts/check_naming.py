#!/usr/bin/env python3
"""Fails when a name in the portable code (the two cores, common/ and the tools) breaks the
convention written in .clang-tidy. Runs clang-tidy over every source of those folders that the
native build compiles, with that build's flags (its compile_commands.json)."""
import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
COVERED = ("orvanta/core/", "lumbrix/core/", "common/", "tools/")


def main():
    build = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "native"
    commands = json.loads((build / "compile_commands.json").read_text())
    files = sorted({c["file"] for c in commands
                    if pathlib.Path(c["file"]).resolve().relative_to(ROOT).as_posix().startswith(COVERED)})
    if not files:
        sys.exit("check_naming: no covered source in %s/compile_commands.json" % build)
    result = subprocess.run(["clang-tidy", "-p", str(build), "--quiet"] + files,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    findings = [line for line in result.stdout.splitlines() if "[readability-identifier-naming" in line]
    for line in findings:
        print(line)
    if result.returncode != 0 or findings:
        print(result.stdout if not findings else "", end="")
        sys.exit("check_naming: %d name(s) break the convention of .clang-tidy" % len(findings))
    print("check_naming: %d files, every name follows .clang-tidy" % len(files))


if __name__ == "__main__":
    main()
