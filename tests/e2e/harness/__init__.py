"""End-to-end test harness: the real programs under Wine on a private X display.

    from harness import session
    s = session()            # the shared Session of this test run
    s.run(s.exe("Orvanta.exe"), ["/A", ...], timeout=60)

`tests/e2e/session.py [--arch x86_64|i686] start|stop` makes and ends the session (a CTest
fixture per architecture and group of test files); tests run with E2E_ARCH naming the
architecture of the programs (x86_64 on the machine's Wine, i686 on the Wine of scripts/i686/:
under WoW64 as on 64-bit Windows, or emulated where the processor runs 64-bit user code only). The package is imported as `harness` with tests/e2e on the module path: CTest
sets PYTHONPATH for the tests, scripts/with-harness.sh for the demo, benchmark and
screenshot runners.

Modules, each importing only those listed before it: errors, wine (how Wine is run),
health (whether a session's Wine server still answers, and its processes' state when it
does not), prefix (making a prefix: the one way, which tests/unit/run_under_wine.py uses
too), modemsim_ctl (installing, scripting and reading the simulated driver; its command
line is scripts/with-harness.sh scripts.modemsim_ctl), modemsim (the driver as tests drive
it), core (the Session), lifecycle (making and ending one). Everything that uses the harness finds it as
this one package on one path, tests/e2e."""
from .core import Completed, Proc, RegKey, RegValue, Session, session, session_arch, session_dir
from .errors import HarnessError, HarnessTimeout, WintoolError
from .health import SessionHung

__all__ = ["Completed", "HarnessError", "HarnessTimeout", "Proc", "RegKey", "RegValue", "Session",
           "SessionHung", "WintoolError", "session", "session_arch", "session_dir"]
