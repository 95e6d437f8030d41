#!/bin/sh
# make screenshots: refreshes docs/img/orvanta-*.png from a private Wine session.
set -e
cd "$(dirname "$0")/.."
export E2E_SESSION_DIR="$PWD/build/screenshots-session"
python3 tests/e2e/session.py start
trap 'python3 tests/e2e/session.py stop' EXIT
scripts/with-harness.sh scripts.screenshots
