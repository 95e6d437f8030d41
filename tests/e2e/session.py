#!/usr/bin/env python3
"""Makes and ends the end-to-end session that every tests/e2e/test_*.py shares.

    session.py start [--driver-name NAME] [--template DIR]
                                            Xvfb on a free display, a fresh Wine prefix
                                            (wineboot -i, or a copy of DIR's template),
                                            crash dialog off and windows unmanaged, the
                                            simulated modem driver installed and loaded as NAME
    session.py stop [--discard-prefix]      ends every process of the session (and deletes
                                            its prefix)
    session.py template                     makes a prefix for `start --template` to copy
    session.py status                       prints the session's state
    session.py env                          shell exports for poking at the session by hand

    --arch x86_64|i686 (before the command; default $E2E_ARCH, else x86_64) picks the
    programs and the Wine: i686 runs the 32-bit programs on the Wine of scripts/i686/
    (as on 64-bit Windows under WoW64, or, on a processor that runs 64-bit user code
    only, emulated as on 32-bit Windows). A template serves sessions of its own
    architecture only.

The session lives in $E2E_SESSION_DIR (default build/e2e-session of the repository, or
build/e2e-session-i686 for i686). CTest makes one session per architecture and group of
test files, each its own fixture (e2e.<arch>.session.<group>.start / .stop), so that the
groups run side by side.
"""
import argparse
import json
import os
import shlex
import sys
from pathlib import Path

from harness import HarnessError, session_dir
from harness.core import read_state
from harness.lifecycle import make_template, start_session, stop_session
from harness.wine import ARCHS, i686_bin, wine_env


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--arch", choices=ARCHS, help="the programs' architecture (default $E2E_ARCH or x86_64)")
    sub = parser.add_subparsers(dest="command", required=True)
    p_start = sub.add_parser("start")
    p_start.add_argument("--driver-name", default="modemsim")
    p_start.add_argument("--template", help="a directory where `session.py template` made a prefix")
    p_stop = sub.add_parser("stop")
    p_stop.add_argument("--discard-prefix", action="store_true")
    sub.add_parser("template")
    sub.add_parser("status")
    sub.add_parser("env")
    args = parser.parse_args(argv)
    if args.arch:
        os.environ["E2E_ARCH"] = args.arch
    directory = session_dir()
    try:
        if args.command == "start":
            template = Path(args.template).resolve() / "prefix" if args.template else None
            start_session(directory, args.driver_name, template)
        elif args.command == "template":
            make_template(directory)
        elif args.command == "stop":
            notes = stop_session(directory, discard_prefix=args.discard_prefix)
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
            arch = state.get("arch", "x86_64")
            env = wine_env(state["prefix"], state["display"], base={}, arch=arch)
            for key in ("WINEPREFIX", "DISPLAY", "WINEDEBUG", "WINEDLLOVERRIDES", "WINEARCH"):
                if key in env:
                    print("export %s=%s" % (key, shlex.quote(env[key])))
            if arch == "i686":
                # `wine` and `wineserver` typed by hand are then those of the i686 programs.
                print('export PATH=%s:"$PATH"' % shlex.quote(str(i686_bin())))
    except HarnessError as e:
        print("e2e session: FAILED: %s" % e, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
