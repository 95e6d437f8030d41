#!/usr/bin/env python3
"""Makes the release archive a driver package takes, from what the builds put in dist/:

    dist/release/orvanta-lumbrix-<version>.zip          the programs of both architectures,
        every dist/<arch>/modemsim.sys with its install notes, the sample Lumbrix.dat and
        its documentation, a README for the people who unpack it, and SHA256SUMS;
    dist/release/orvanta-lumbrix-<version>-symbols.zip  the programs' debug symbols.

The version is the one of the file VERSION. Both archives are reproducible: members in
sorted order, one fixed time stamp (SOURCE_DATE_EPOCH when set, else 1980-01-01) and
fixed permissions, so the same inputs give the same bytes.

Given a code-signing certificate and its key (a PKCS#12 file), every .exe and .sys of the
release is signed with osslsigncode (Authenticode, SHA-256, the product name and, when
given, its URL and an RFC 3161 time-stamp server) before SHA256SUMS is made, so the sums
cover the signed files. The programs in dist/ stay unsigned: signing adds the signature and
changes nothing else but the PE checksum. Without a key the release is unsigned, as the
builds made it, and the script says so.

Settings, as options or in the environment (`make release` passes its environment on):

    --pkcs12 FILE          ORVANTA_SIGN_PKCS12          the certificate and key
    --password-file FILE   ORVANTA_SIGN_PASSWORD_FILE   a file holding the key's password
                           ORVANTA_SIGN_PASSWORD        or the password itself
    --url URL              ORVANTA_SIGN_URL             the product's URL in the signature
    --timestamp-url URL    ORVANTA_TIMESTAMP_URL        an RFC 3161 time-stamp server
                           OSSLSIGNCODE                 the signing tool (default: osslsigncode)

The password is never an option: it would show in the process list. It reaches
osslsigncode through a pipe of its own, named as the file /dev/fd/N (-readpass), which
every osslsigncode reads (Debian 12's 2.5 takes `-readpass -` for a file called `-`;
only 2.9 and later read it as standard input), never its command line, its environment,
a file or a log. Without a time-stamp server the signing time is SOURCE_DATE_EPOCH when set
(the same key then gives the same bytes), else the time of signing."""
import argparse
import contextlib
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
ARCHES = ("i686", "x86_64")
PROGRAMS = ("Orvanta.exe", "Lumbrix.exe")
# The command-line tools for whoever packages the driver: shipped beside the programs.
TOOLS = ("lumbrix-check.exe", "orvanta-result.exe")
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC, the earliest time a zip entry can hold
# The name a signature gives the signed file (Windows shows it when it asks whether to run it).
PRODUCT_NAME = "Orvanta and Lumbrix"
# What Windows checks a signature in: every program and driver image.
SIGNED_SUFFIXES = (".exe", ".sys")
PASSWORD_VARIABLE = "ORVANTA_SIGN_PASSWORD"
# osslsigncode reads the password file with one read of at most 4095 bytes (2.5 and 2.9
# alike, measured): a longer password would be cut, and the key then fails to open.
PASSWORD_LIMIT = 4095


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
    return members


def add_checksums(members):
    """Adds SHA256SUMS, over every member as it ships (signed when signed)."""
    members["SHA256SUMS"] = "".join(
        "%s  %s\n" % (hashlib.sha256(data).hexdigest(), name)
        for name, data in sorted(members.items())).encode("ascii")


def symbol_members(dist):
    members = {}
    for arch in ARCHES:
        for program in PROGRAMS + TOOLS:
            path = dist / arch / "symbols" / (program + ".debug")
            if not path.is_file():
                raise SystemExit("missing %s: build it first (make)" % path)
            members["%s/%s" % (arch, path.name)] = path.read_bytes()
    return members


class Signer:
    """Signs PE images with osslsigncode, one call a file. The password goes through a
    pipe that the tool reads as /dev/fd/N; it is on no command line and in no environment
    or file."""

    def __init__(self, pkcs12, password, url=None, timestamp_url=None, signing_time=None,
                 tool="osslsigncode"):
        self.pkcs12 = Path(pkcs12).resolve()
        self.password = password
        self.url = url
        self.timestamp_url = timestamp_url
        self.signing_time = signing_time
        self.tool = tool

    def command(self, unsigned, signed, password_fd=None):
        """The tool's command line: everything but the password, which it reads from the
        descriptor `password_fd` (given when there is a password)."""
        command = [self.tool, "sign", "-pkcs12", str(self.pkcs12)]
        if password_fd is not None:
            # An absolute name that only this process's pipe answers to, read the same
            # way by every version; never `-`, which 2.5 takes for a file of that name.
            command += ["-readpass", "/dev/fd/%d" % password_fd]
        command += ["-h", "sha256", "-n", PRODUCT_NAME]
        if self.url:
            command += ["-i", self.url]
        if self.timestamp_url:
            command += ["-ts", self.timestamp_url]
        elif self.signing_time is not None:
            command += ["-time", str(self.signing_time)]
        return command + ["-in", str(unsigned), "-out", str(signed)]

    def sign(self, name, data):
        """The bytes of `data` (the image called `name`) signed."""
        environment = {key: value for key, value in os.environ.items() if key != PASSWORD_VARIABLE}
        with tempfile.TemporaryDirectory(prefix="release-sign-") as folder:
            unsigned = Path(folder) / "unsigned"
            signed = Path(folder) / "signed"
            unsigned.write_bytes(data)
            # An empty password is no password: the tool refuses to read an empty one.
            with PasswordPipe(self.password.encode("utf-8")) if self.password else contextlib.nullcontext() as fd:
                try:
                    done = subprocess.run(self.command(unsigned, signed, fd), stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=environment,
                                          pass_fds=() if fd is None else (fd,), timeout=300)
                except FileNotFoundError:
                    raise SystemExit("make_release: %s is not installed (scripts/install-deps.sh installs it)"
                                     % self.tool)
                except subprocess.TimeoutExpired:
                    raise SystemExit("make_release: signing %s took more than 300 s (is the time-stamp "
                                     "server reachable?)" % name)
            if done.returncode != 0 or not signed.is_file():
                output = done.stdout.decode("utf-8", "replace")
                if self.password:
                    output = output.replace(self.password, "<password>")
                raise SystemExit("make_release: signing %s failed:\n%s" % (name, output.strip()))
            return signed.read_bytes()


class PasswordPipe:
    """A pipe that holds the password, written in full and closed for writing before the
    tool starts (the password fits in one atomic write, so no writer has to wait beside
    the tool); the context gives the descriptor the tool reads, closed afterwards."""

    def __init__(self, password):
        self.password = password

    def __enter__(self):
        self.read_end, write_end = os.pipe()
        try:
            os.write(write_end, self.password)
        finally:
            os.close(write_end)
        return self.read_end

    def __exit__(self, *exc):
        os.close(self.read_end)


def sign_members(members, signer):
    """Signs every program and driver image of the release in place."""
    for name in sorted(members):
        if name.endswith(SIGNED_SUFFIXES):
            members[name] = signer.sign(name, members[name])


def read_password(password_file):
    """The key's password: from the file when one is named (its line end dropped), else
    from the environment; None when neither gives one."""
    if password_file:
        text = Path(password_file).read_text(encoding="utf-8")
        return text[:-2] if text.endswith("\r\n") else text[:-1] if text.endswith("\n") else text
    return os.environ.get(PASSWORD_VARIABLE)


def make_signer(args, epoch_from_environment):
    """A Signer from the options and the environment, or None: an unsigned release."""
    pkcs12 = args.pkcs12 or os.environ.get("ORVANTA_SIGN_PKCS12")
    if not pkcs12:
        return None
    if not Path(pkcs12).is_file():
        raise SystemExit("make_release: no such PKCS#12 file: %s" % pkcs12)
    password = read_password(args.password_file or os.environ.get("ORVANTA_SIGN_PASSWORD_FILE"))
    if password is None:
        raise SystemExit("make_release: the key's password is needed: --password-file FILE, "
                         "ORVANTA_SIGN_PASSWORD_FILE or %s (empty for none)" % PASSWORD_VARIABLE)
    if len(password.encode("utf-8")) > PASSWORD_LIMIT:
        raise SystemExit("make_release: the key's password is longer than the %d bytes osslsigncode "
                         "reads" % PASSWORD_LIMIT)
    return Signer(pkcs12, password,
                  url=args.url or os.environ.get("ORVANTA_SIGN_URL"),
                  timestamp_url=args.timestamp_url or os.environ.get("ORVANTA_TIMESTAMP_URL"),
                  signing_time=epoch_from_environment,
                  tool=os.environ.get("OSSLSIGNCODE", "osslsigncode"))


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
    parser.add_argument("--pkcs12", help="sign with this PKCS#12 file (certificate and key)")
    parser.add_argument("--password-file", help="the file that holds the PKCS#12 file's password")
    parser.add_argument("--url", help="the product's URL, named in each signature")
    parser.add_argument("--timestamp-url", help="an RFC 3161 time-stamp server for the signatures")
    args = parser.parse_args()
    version = read_version(REPO)
    epoch_from_environment = os.environ.get("SOURCE_DATE_EPOCH")
    epoch = int(epoch_from_environment or ZIP_EPOCH)
    signer = make_signer(args, int(epoch_from_environment) if epoch_from_environment else None)
    members = release_members(REPO, args.dist, version)
    if signer:
        started = time.monotonic()
        sign_members(members, signer)
        print("signed %d images in %.1f s" % (sum(name.endswith(SIGNED_SUFFIXES) for name in members),
                                              time.monotonic() - started))
    else:
        print("make_release: no code-signing key given (ORVANTA_SIGN_PKCS12 or --pkcs12): the release is unsigned")
    add_checksums(members)
    out = args.out or args.dist / "release"
    out.mkdir(parents=True, exist_ok=True)
    folder = "orvanta-lumbrix-%s" % version
    release = out / (folder + ".zip")
    write_zip(release, folder, members, epoch)
    symbols = out / (folder + "-symbols.zip")
    write_zip(symbols, folder + "-symbols", symbol_members(args.dist), epoch)
    for path in (release, symbols):
        print("%s  %d bytes  sha256 %s" % (path, path.stat().st_size, hashlib.sha256(path.read_bytes()).hexdigest()))


if __name__ == "__main__":
    sys.exit(main())
