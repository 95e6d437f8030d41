#!/bin/sh
# Prints the one line that ends `make test` and CI: which runtime ran the i686
# suites here, so that a green run on a machine without 32-bit code does not
# pass for a run under WoW64.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
runtime=$("$HERE/runtime.sh")
if [ "$runtime" = wow64 ]; then
    version=$("$HERE/wow64/enter.sh" wine --version 2>/dev/null | sed -n 's/^wine-\([0-9.]*\).*/\1/p') || version=""
    echo "i686 suites: WoW64, Wine ${version:-(its version unreadable)}"
elif [ -n "${ORVANTA_I686_RUNTIME:-}" ]; then
    echo "i686 suites: emulated 32-bit Windows (ORVANTA_I686_RUNTIME=emulated), WoW64 not tested"
else
    echo "i686 suites: emulated 32-bit Windows: this machine runs no 32-bit code, WoW64 not tested" \
        "(the WoW64 root's Wine ran the 64-bit programs: e2e.test_wow64_root)"
fi
