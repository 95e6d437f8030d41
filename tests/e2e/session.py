#!/usr/bin/env python3
"""Makes and ends the end-to-end session that every tests/e2e/test_*.py shares.

    session.py start [--driver-name NAME]   Xvfb on a free display, a fresh Wine prefix
                                            (wineboot -i), ShowCrashDialog=0, the simulated
                                            modem driver installed and loaded as NAME
    session.py stop                         ends every process of the session
    session.py status                       prints the session's state
    session.py env                          shell exports for poking at the session by hand

    --arch x86_64|i686 (before the command; default $E2E_ARCH, else x86_64) picks the
    programs and the Wine: i686 runs the 32-bit programs on the 32-bit Wine of
    scripts/setup-wine32.sh.

The session lives in $E2E_SESSION_DIR (default build/e2e-session of the repository, or
build/e2e-session-i686 for i686). CTest runs start and stop as the fixture
wine_session_<arch> (e2e.<arch>.session.start / e2e.<arch>.session.stop).
"""
import argparse
import json
import os
import shlex
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import HarnessError, session_dir  # noqa: E402
from harness.core import ARCHS, read_state, wine_env  # noqa: E402
from harness.lifecycle import start_session, stop_session  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--arch", choices=ARCHS, help="the programs' architecture (default $E2E_ARCH or x86_64)")
    sub = parser.add_subparsers(dest="command", required=True)
    p_start = sub.add_parser("start")
    p_start.add_argument("--driver-name", default="modemsim")
    sub.add_parser("stop")
    sub.add_parser("status")
    sub.add_parser("env")
    args = parser.parse_args(argv)
    if args.arch:
        os.environ["E2E_ARCH"] = args.arch
    directory = session_dir()
    try:
        if args.command == "start":
            start_session(directory, args.driver_name)
        elif args.command == "stop":
            notes = stop_session(directory)
            # Something that outlived wineserver -k is worth a failing fixture.
            if any(n.startswith("processes still alive") for n in notes):
                return 1
        elif args.command == "status":
            state = read_state(directory)
            print(json.dumps(state, indent=2) if state else "no session in %s" % directory)
        elif args.command == "env":
            state = read_state(directory)
            if not state:
                raise HarnessError("no session in %s" % directory)
            env = wine_env(state["prefix"], state["display"], base={"PATH": "$PATH"},
                           arch=state.get("arch", "x86_64"))
            for key in ("WINEPREFIX", "DISPLAY", "WINEDEBUG", "WINEDLLOVERRIDES", "WINEARCH"):
                if key in env:
                    print("export %s=%s" % (key, shlex.quote(env[key])))
            if env["PATH"] != "$PATH":
                print('export PATH=%s"$PATH"' % shlex.quote(env["PATH"][:-len("$PATH")]))
    except HarnessError as e:
        print("e2e session: FAILED: %s" % e, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
