"""How the harness runs Wine: the programs it calls and the environment they get,
decided in one place (wine_for) for a prefix, a display and the programs' architecture.
It imports nothing else of the harness."""
import functools
import os
import subprocess
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
WINE_DLL_OVERRIDES = "mscoree,mshtml=,winemenubuilder.exe=d"
# The programs' architectures: x86_64 runs on the machine's Wine; i686 (what users
# install) on the Wine of scripts/i686/, through the wrappers in its bin/ folders that run
# that Wine's `wine` and `wineserver` as if they ran here. Which one, i686_runtime() says,
# and what differs between the two, its profile (scripts/i686/<runtime>/profile):
#  - "wow64": as on 64-bit Windows, a 64-bit Wine in its WoW64 mode, a 64-bit prefix, and
#    the 64-bit simulated driver (a 32-bit program talks to a 64-bit driver);
#  - "emulated", on a machine whose processor runs 64-bit user code only: as on 32-bit
#    Windows, a 32-bit Wine under qemu's user-mode emulation, a 32-bit prefix, and the
#    32-bit simulated driver.
ARCHS = ("x86_64", "i686")
I686_DIR = REPO / "scripts" / "i686"
I686_RUNTIMES = ("wow64", "emulated")


@functools.lru_cache(maxsize=None)
def i686_runtime():
    """How this machine runs the i686 programs: "wow64" or "emulated" (scripts/i686/runtime.sh)."""
    result = subprocess.run([str(I686_DIR / "runtime.sh")], stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=60)
    runtime = result.stdout.strip()
    if result.returncode != 0 or runtime not in I686_RUNTIMES:
        raise UnknownArch("scripts/i686/runtime.sh failed: %s" % (result.stderr or result.stdout).strip())
    return runtime


def read_profile(path):
    """A runtime's profile: its "key=value" lines (# starts a comment line)."""
    profile = {}
    for line in Path(path).read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            key, sep, value = line.partition("=")
            if not sep:
                raise UnknownArch("%s: %r is not key=value" % (path, line))
            profile[key.strip()] = value.strip()
    return profile


@functools.lru_cache(maxsize=None)
def i686_profile():
    """What the i686 runtime of this machine means for the tests (scripts/i686/<runtime>/profile)."""
    return read_profile(I686_DIR / i686_runtime() / "profile")


def i686_bin():
    """The folder of the `wine` and `wineserver` wrappers that run the i686 programs."""
    return I686_DIR / i686_runtime() / "bin"


def runs_on_64_bit_windows(arch):
    """Whether the programs of `arch` run here on a 64-bit system (a 64-bit prefix, the
    64-bit driver): always for x86_64, under WoW64 for i686."""
    return arch == "x86_64" or i686_profile()["system_bits"] == "64"


def driver_arch(arch):
    """The architecture of the simulated driver that the programs of `arch` talk to: the
    system's own."""
    return "x86_64" if arch == "x86_64" else i686_profile()["driver_arch"]


def slower(arch):
    """How much longer than x86_64's the timeouts of `arch` are (the runtime's profile says)."""
    return 1 if arch == "x86_64" else int(i686_profile()["slower"])


def runs_at_machine_speed(arch):
    """Whether the programs of `arch` run at the machine's own speed (not emulated)."""
    return arch == "x86_64" or i686_profile()["native_speed"] == "1"


def stands_for(arch):
    """What the programs of `arch` run as here, in words."""
    return "64-bit Windows: the 64-bit programs" if arch == "x86_64" else i686_profile()["stands_for"]


class UnknownArch(ValueError):
    pass


@dataclass(frozen=True)
class Wine:
    """Wine for one prefix: `command(exe, args)` runs a Windows program, `server(args)`
    the prefix's wineserver; both with `env`."""
    wine: str
    wineserver: str
    env: dict
    arch: str = "x86_64"

    def command(self, exe, args=()):
        return [self.wine, str(exe)] + [str(a) for a in args]

    def server(self, *args):
        return [self.wineserver] + [str(a) for a in args]


def wine_for(prefix, display, base=None, arch="x86_64"):
    """The Wine that runs the programs of `arch` in `prefix`, drawing on `display`; `base`
    is the environment to start from (default: this process's)."""
    if arch not in ARCHS:
        raise UnknownArch("no Wine for architecture %r (expected one of %s)" % (arch, ", ".join(ARCHS)))
    env = dict(os.environ if base is None else base)
    env.update({
        "WINEPREFIX": str(prefix),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": WINE_DLL_OVERRIDES,
    })
    if display:
        env["DISPLAY"] = display
    # A test run must never talk to another prefix's server.
    env.pop("WINESERVER", None)
    env.pop("WINEARCH", None)
    if arch == "i686":
        if i686_profile()["wine_arch"] == "win32":
            env["WINEARCH"] = "win32"
        return Wine(str(i686_bin() / "wine"), str(i686_bin() / "wineserver"), env, arch)
    # Another Wine for the 64-bit programs, as a second peer (e.g. scripts/i686/wow64/bin).
    other = env.get("E2E_X86_64_WINE_BIN")
    if other:
        return Wine(str(Path(other) / "wine"), str(Path(other) / "wineserver"), env, arch)
    return Wine("wine", "wineserver", env, arch)


def wine_env(prefix, display, base=None, arch="x86_64"):
    """The environment alone, for poking at a prefix by hand (session.py env)."""
    return wine_for(prefix, display, base, arch).env
