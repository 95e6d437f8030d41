#!/usr/bin/env python3
"""Where the bytes of a linked Windows program go, read from the GNU ld map file
that the link wrote beside it (-Wl,-Map): the size of each output section, and for
the sections that are loaded, how much each object file or library member put in.

    size_report.py [--top N] MAP [MAP ...]

A library member is shown as `libstdc++.a(cp-demangle.o)`; our own objects as
`liborvanta_win32.a(orvanta_app.cpp.obj)`. Sizes are those of the input sections
before file alignment, so they sum to slightly less than the image."""
import argparse
import collections
import os
import re
import sys

OUTPUT_SECTION = re.compile(r"^(\.[\w$.]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")
OUTPUT_SECTION_NAME_ONLY = re.compile(r"^(\.[\w$.]+)\s*$")
INPUT_SECTION = re.compile(r"^ (\.[^\s]+|COMMON)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")
INPUT_SECTION_NAME_ONLY = re.compile(r"^ (\.[^\s]+|COMMON)\s*$")
WRAPPED_INPUT = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")

# Loaded sections are what a user's disk and memory carry; the rest is debug data.
DEBUG_PREFIXES = (".debug", ".zdebug", ".stab")


def short_origin(path):
    """`dir/libx.a(member.o)` -> `libx.a(member.o)`; `dir/crt2.o` -> `crt2.o`."""
    archive, sep, member = path.partition("(")
    return os.path.basename(archive) + sep + member


def parse_map(text):
    """Returns ({output section: size}, {output section: {origin: size}})."""
    sections = {}
    contributions = collections.defaultdict(collections.Counter)
    current = None
    pending_input = False
    pending_output = None
    started = False
    for line in text.splitlines():
        if not started:
            started = line.startswith("Linker script and memory map")
            continue
        if pending_output is not None:
            m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", line)
            if m:
                sections[pending_output] = int(m.group(2), 16)
                current = pending_output
            pending_output = None
            continue
        m = OUTPUT_SECTION.match(line)
        if m:
            current = m.group(1)
            sections[current] = int(m.group(3), 16)
            pending_input = False
            continue
        m = OUTPUT_SECTION_NAME_ONLY.match(line)
        if m:
            pending_output = m.group(1)
            current = None
            continue
        if current is None:
            continue
        m = INPUT_SECTION.match(line)
        if m:
            size = int(m.group(3), 16)
            if size:
                contributions[current][short_origin(m.group(4).strip())] += size
            pending_input = False
            continue
        if INPUT_SECTION_NAME_ONLY.match(line):
            pending_input = True
            continue
        if pending_input:
            m = WRAPPED_INPUT.match(line)
            if m:
                size = int(m.group(2), 16)
                if size:
                    contributions[current][short_origin(m.group(3).strip())] += size
            pending_input = False
    return sections, contributions


def library_of(origin):
    archive, sep, _ = origin.partition("(")
    return archive if sep else "(objects)"


def report(map_path, top, out):
    with open(map_path, encoding="utf-8", errors="replace") as f:
        sections, contributions = parse_map(f.read())
    image = os.path.splitext(map_path)[0]
    out.write("-- %s\n" % map_path)
    if os.path.exists(image):
        out.write("linked image, symbols included: %d bytes\n" % os.path.getsize(image))
    loaded = {name: size for name, size in sections.items()
              if size and not name.startswith(DEBUG_PREFIXES)}
    out.write("\nsections (loaded):\n")
    for name, size in sorted(loaded.items(), key=lambda item: -item[1]):
        out.write("  %-10s %9d\n" % (name, size))
    out.write("  %-10s %9d\n" % ("total", sum(loaded.values())))
    debug = sum(size for name, size in sections.items() if name.startswith(DEBUG_PREFIXES))
    if debug:
        out.write("  debug sections: %d\n" % debug)

    per_origin = collections.Counter()
    for name in loaded:
        if name == ".bss":
            continue
        per_origin.update(contributions.get(name, {}))
    per_library = collections.Counter()
    for origin, size in per_origin.items():
        per_library[library_of(origin)] += size
    out.write("\nper library (loaded sections with file contents):\n")
    for library, size in per_library.most_common():
        out.write("  %9d  %s\n" % (size, library))
    out.write("\nlargest objects and library members:\n")
    for origin, size in per_origin.most_common(top):
        out.write("  %9d  %s\n" % (size, origin))
    out.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", type=int, default=25, help="members to list per program")
    parser.add_argument("maps", nargs="+")
    args = parser.parse_args()
    for map_path in args.maps:
        report(map_path, args.top, sys.stdout)


if __name__ == "__main__":
    main()
