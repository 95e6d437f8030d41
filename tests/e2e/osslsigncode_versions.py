"""The osslsigncode binaries the release is signed with in its test: the one installed on
the machine, and the one Debian 12 itself ships (2.5 today; the machine's may come from
backports), which reads its password file differently. The distribution's own is fetched
with `apt-get download` of the version its own suites serve and unpacked with
`dpkg-deb -x` into the build tree: nothing is installed on the machine."""
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
UNPACKED = REPO / "build" / "native" / "osslsigncode-debian"


def tool_version(binary):
    """The version a binary reports ("2.5", "2.9")."""
    done = subprocess.run([str(binary), "--version"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=60)
    match = re.match(r"osslsigncode (\S+),", done.stdout.decode("utf-8", "replace"))
    if not match:
        raise AssertionError("%s --version says: %r" % (binary, done.stdout[:200]))
    return match.group(1)


def codename():
    text = Path("/etc/os-release").read_text()
    match = re.search(r"^VERSION_CODENAME=(\S+)$", text, re.M)
    if not match:
        raise AssertionError("/etc/os-release names no VERSION_CODENAME")
    return match.group(1)


def served_version(release):
    """The newest osslsigncode that the distribution's own suites (release, its updates and
    security suites; not its backports) serve, as apt-cache madison lists them."""
    done = subprocess.run(["apt-cache", "madison", "osslsigncode"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=60, check=True)
    own = (release, release + "-updates", release + "-security", release + "-security/updates")
    versions = []
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        cells = [cell.strip() for cell in line.split("|")]
        if len(cells) == 3 and cells[2].endswith(" Packages"):
            suite = cells[2].split()[1].split("/")[0]
            if suite in own:
                versions.append(cells[1])
    if not versions:
        raise AssertionError("apt serves no osslsigncode of %s itself (apt-cache madison osslsigncode):\n%s"
                             % (release, done.stdout.decode("utf-8", "replace")))
    newest = versions[0]
    for version in versions[1:]:
        if subprocess.run(["dpkg", "--compare-versions", version, "gt", newest], timeout=60).returncode == 0:
            newest = version
    return newest


def distribution_tool():
    """The path of the distribution's own osslsigncode, unpacked under the build tree (once;
    later calls find it there)."""
    version = served_version(codename())
    folder = UNPACKED / version
    binary = folder / "usr" / "bin" / "osslsigncode"
    if binary.is_file():
        return binary
    UNPACKED.mkdir(parents=True, exist_ok=True)
    staging = Path(tempfile.mkdtemp(prefix="fetch-", dir=UNPACKED))
    try:
        fetched = subprocess.run(["apt-get", "download", "osslsigncode=" + version], cwd=staging,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        packages = sorted(staging.glob("osslsigncode_*.deb"))
        if fetched.returncode != 0 or len(packages) != 1:
            raise AssertionError("apt-get download osslsigncode=%s failed:\n%s"
                                 % (version, fetched.stdout.decode("utf-8", "replace")))
        subprocess.run(["dpkg-deb", "-x", str(packages[0]), str(staging / "root")], check=True, timeout=120)
        os.replace(staging / "root", folder)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    return binary


def installed_tool():
    path = shutil.which("osslsigncode")
    if path is None:
        raise AssertionError("osslsigncode is missing: scripts/install-deps.sh installs it")
    return Path(path)
