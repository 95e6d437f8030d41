"""End-to-end test harness: the real programs under Wine on a private X display.

    from harness import session
    s = session()            # the shared Session of this test run
    s.run(s.exe("Orvanta.exe"), ["/A", ...], timeout=60)

`tests/e2e/session.py [--arch x86_64|i686] start|stop` makes and ends the session (CTest fixture
wine_session_<arch>); tests run with E2E_ARCH naming the architecture of the programs.
"""
from .core import (Completed, HarnessError, HarnessTimeout, Proc, RegKey, RegValue, Session,
                   WintoolError, session, session_dir)

__all__ = ["Completed", "HarnessError", "HarnessTimeout", "Proc", "RegKey", "RegValue", "Session",
           "WintoolError", "session", "session_dir"]
