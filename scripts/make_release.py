#!/usr/bin/env python3
"""Makes the release archive a driver package takes, from what the builds put in dist/:

    dist/release/orvanta-lumbrix-<version>.zip          the programs of both architectures,
        every dist/<arch>/modemsim.sys with its install notes, the sample Lumbrix.dat and
        its documentation, a README for the people who unpack it, and SHA256SUMS;
    dist/release/orvanta-lumbrix-<version>-symbols.zip  the programs' debug symbols.

The version is the one of the file VERSION. Both archives are reproducible: members in
sorted order, one fixed time stamp (SOURCE_DATE_EPOCH when set, else 1980-01-01) and
fixed permissions, so the same inputs give the same bytes."""
import argparse
import hashlib
import os
import re
import sys
import time
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
ARCHES = ("i686", "x86_64")
PROGRAMS = ("Orvanta.exe", "Lumbrix.exe")
# The command-line tools for whoever packages the driver: shipped beside the programs.
TOOLS = ("lumbrix-check.exe", "orvanta-result.exe")
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC, the earliest time a zip entry can hold


def read_version(repo):
    version = (repo / "VERSION").read_text(encoding="ascii").strip()
    if not re.fullmatch(r"\d+\.\d+\.\d+", version):
        raise SystemExit("VERSION must hold major.minor.patch, not %r" % version)
    return version


def release_members(repo, dist, version):
    """{path in the archive: bytes} of the release, SHA256SUMS included."""
    members = {}
    missing = []
    for arch in ARCHES:
        for program in PROGRAMS + TOOLS:
            path = dist / arch / program
            if path.is_file():
                members["%s/%s" % (arch, program)] = path.read_bytes()
            else:
                missing.append(str(path))
    if missing:
        raise SystemExit("missing, build them first (make): " + ", ".join(missing))
    drivers = sorted(dist.glob("*/modemsim.sys"))
    if not drivers:
        raise SystemExit("no dist/<arch>/modemsim.sys: build them first (make)")
    for driver in drivers:
        members["%s/modemsim.sys" % driver.parent.name] = driver.read_bytes()
    members["modemsim-README.md"] = (repo / "modemsim" / "README.md").read_bytes()
    members["Lumbrix.dat"] = (repo / "samples" / "Lumbrix.dat").read_bytes()
    members["lumbrix-dat.md"] = (repo / "docs" / "lumbrix-dat.md").read_bytes()
    readme = (repo / "scripts" / "release" / "README.txt").read_text(encoding="utf-8")
    members["README.txt"] = readme.replace("@VERSION@", version).encode("utf-8")
    members["SHA256SUMS"] = "".join(
        "%s  %s\n" % (hashlib.sha256(data).hexdigest(), name)
        for name, data in sorted(members.items())).encode("ascii")
    return members


def symbol_members(dist):
    members = {}
    for arch in ARCHES:
        for program in PROGRAMS + TOOLS:
            path = dist / arch / "symbols" / (program + ".debug")
            if not path.is_file():
                raise SystemExit("missing %s: build it first (make)" % path)
            members["%s/%s" % (arch, path.name)] = path.read_bytes()
    return members


def write_zip(path, folder, members, epoch):
    date_time = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    tmp = path.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w") as archive:
        for name in sorted(members):
            info = zipfile.ZipInfo("%s/%s" % (folder, name), date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # the permissions below are Unix ones
            info.external_attr = 0o644 << 16
            archive.writestr(info, members[name], compresslevel=9)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", type=Path, default=REPO / "dist", help="where the builds put their files")
    parser.add_argument("--out", type=Path, help="where the archives go (default: <dist>/release)")
    args = parser.parse_args()
    version = read_version(REPO)
    out = args.out or args.dist / "release"
    out.mkdir(parents=True, exist_ok=True)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", ZIP_EPOCH))
    folder = "orvanta-lumbrix-%s" % version
    release = out / (folder + ".zip")
    write_zip(release, folder, release_members(REPO, args.dist, version), epoch)
    symbols = out / (folder + "-symbols.zip")
    write_zip(symbols, folder + "-symbols", symbol_members(args.dist), epoch)
    for path in (release, symbols):
        print("%s  %d bytes  sha256 %s" % (path, path.stat().st_size, hashlib.sha256(path.read_bytes()).hexdigest()))


if __name__ == "__main__":
    sys.exit(main())
