#!/bin/sh
# with-harness.sh MODULE [ARGS...]: runs `python3 -m MODULE` from the repository
# root with the end-to-end harness importable as `harness` (tests/e2e on the
# module path, as CTest runs the tests). The demo, benchmark and screenshot
# runners are modules of the packages scripts and bench.
set -e
cd "$(dirname "$0")/.."
PYTHONPATH="$PWD/tests/e2e${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 exec python3 -m "$@"
