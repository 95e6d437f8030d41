#!/bin/sh
# Prints the closing line of a test run: which runtime ran the i686 suites on this machine.
#
# Prints the one line that ends `make test` and CI: which runtime ran the i686
# suites here (its profile's words), so that a green run on a machine without
# 32-bit code does not pass for a run under WoW64.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
runtime=$("$HERE/runtime.sh")
line=$(sed -n 's/^coverage=//p' "$HERE/$runtime/profile")
case $line in
*%s*)
    version=$("$HERE/$runtime/enter.sh" wine --version 2>/dev/null | sed -n 's/^wine-\([0-9.]*\).*/\1/p') || version=""
    line=$(echo "$line" | sed "s/%s/${version:-(its version unreadable)}/")
    ;;
esac
if [ "$runtime" = emulated ] && [ -n "${ORVANTA_I686_RUNTIME:-}" ]; then
    line="emulated 32-bit Windows (chosen with ORVANTA_I686_RUNTIME=emulated), WoW64 not tested"
fi
echo "i686 suites: $line"
