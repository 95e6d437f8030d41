#!/bin/sh
# make bench: every benchmark under bench/ in one private Wine session. The
# figures are printed, never asserted.
set -e
cd "$(dirname "$0")/.."
export E2E_SESSION_DIR="$PWD/build/bench-session"
python3 tests/e2e/session.py start
trap 'python3 tests/e2e/session.py stop' EXIT
for bench in bench/*_bench.py; do
    [ -f "$bench" ] || continue
    echo "== $bench"
    scripts/with-harness.sh "bench.$(basename "$bench" .py)"
done
