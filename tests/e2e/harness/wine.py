"""How the harness runs Wine: the programs it calls and the environment they get,
decided in one place (wine_for) for a prefix and a display."""
import os
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
WINE_DLL_OVERRIDES = "mscoree,mshtml=,winemenubuilder.exe=d"


@dataclass(frozen=True)
class Wine:
    """Wine for one prefix: `command(exe, args)` runs a Windows program, `server(args)`
    the prefix's wineserver; both with `env`."""
    wine: str
    wineserver: str
    env: dict

    def command(self, exe, args=()):
        return [self.wine, str(exe)] + [str(a) for a in args]

    def server(self, *args):
        return [self.wineserver] + [str(a) for a in args]


def wine_for(prefix, display, base=None):
    """The Wine of `prefix` drawing on `display`; `base` is the environment to start
    from (default: this process's)."""
    env = dict(os.environ if base is None else base)
    env.update({
        "WINEPREFIX": str(prefix),
        "DISPLAY": display,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": WINE_DLL_OVERRIDES,
    })
    # A test run must never talk to another prefix's server.
    env.pop("WINESERVER", None)
    return Wine("wine", "wineserver", env)


def wine_env(prefix, display, base=None):
    """The environment alone, for Wine commands run by other modules (modemsim_ctl)."""
    return wine_for(prefix, display, base).env
