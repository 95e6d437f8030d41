#!/usr/bin/env python3
"""Install, start, stop, script and read the simulated modem driver in a Wine prefix:
the command line of the end-to-end harness's module that does it
(tests/e2e/harness/modemsim_ctl.py; `modemsim_ctl.py --help` lists the commands).
README.md beside this file describes the driver, the settings and the log."""
import sys
from pathlib import Path

# The harness is one package on one path, tests/e2e, as CTest and
# scripts/with-harness.sh give it to everything else that uses it.
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from harness.modemsim_ctl import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
