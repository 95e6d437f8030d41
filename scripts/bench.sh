#!/bin/sh
# make bench: every benchmark under bench/ in one private Wine session of the
# x86_64 programs, then the start-up benchmark (each program against a bare
# one) again in a session of the i686 programs, on their own Wine. The figures
# are printed, never asserted. BENCH_ARCHS narrows the architectures of the
# start-up benchmark (default: x86_64 i686).
set -e
cd "$(dirname "$0")/.."
archs=${BENCH_ARCHS:-x86_64 i686}
session_dir=""
end_session() {
    [ -z "$session_dir" ] || E2E_SESSION_DIR="$session_dir" python3 tests/e2e/session.py stop
    session_dir=""
}
trap end_session EXIT
for arch in $archs; do
    export E2E_ARCH="$arch"
    session_dir="$PWD/build/bench-session-$arch"
    export E2E_SESSION_DIR="$session_dir"
    python3 tests/e2e/session.py start
    for bench in bench/*_bench.py; do
        [ -f "$bench" ] || continue
        # The 32-bit programs run the start-up benchmark only: the others
        # measure the programs' own pace, the same code on either architecture.
        [ "$arch" = x86_64 ] || [ "$bench" = bench/startup_bench.py ] || continue
        echo "== $bench ($arch)"
        scripts/with-harness.sh "bench.$(basename "$bench" .py)"
    done
    end_session
done
