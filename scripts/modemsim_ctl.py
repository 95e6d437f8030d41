"""The simulated modem driver's command line: install, start, stop, script and read it in a
Wine prefix (`--help` lists the commands; modemsim/README.md describes the driver, the
settings and the log). It is the end-to-end harness's own module, harness.modemsim_ctl:

    scripts/with-harness.sh scripts.modemsim_ctl [--prefix DIR] [--arch x86_64|i686] COMMAND ..."""
import sys

from harness.modemsim_ctl import main

if __name__ == "__main__":
    sys.exit(main())
