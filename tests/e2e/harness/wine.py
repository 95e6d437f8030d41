"""How the harness runs Wine: the programs it calls and the environment they get,
decided in one place (wine_for) for a prefix, a display and the programs' architecture.
It imports nothing of the harness, so that modemsim/modemsim_ctl.py can load it on its own."""
import os
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
WINE_DLL_OVERRIDES = "mscoree,mshtml=,winemenubuilder.exe=d"
# The programs' architectures: x86_64 runs on the machine's Wine, i686 (what users
# install) on the 32-bit Wine of scripts/setup-wine32.sh, through the wrappers in
# WINE32_BIN that run the chroot's `wine` and `wineserver` as if they ran here.
ARCHS = ("x86_64", "i686")
WINE32_BIN = REPO / "scripts" / "wine32" / "bin"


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
    if arch == "i686":
        env["WINEARCH"] = "win32"
        return Wine(str(WINE32_BIN / "wine"), str(WINE32_BIN / "wineserver"), env, arch)
    env.pop("WINEARCH", None)
    return Wine("wine", "wineserver", env, arch)


def wine_env(prefix, display, base=None, arch="x86_64"):
    """The environment alone, for poking at a prefix by hand (session.py env)."""
    return wine_for(prefix, display, base, arch).env
