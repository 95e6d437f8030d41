#!/bin/sh
# Sets up the Wine that runs the 32-bit programs here (make i686-env), for this machine's runtime.
#
# Sets up what runs the 32-bit programs on this machine: the WoW64 Wine (wow64/)
# or, on a machine whose processor runs 64-bit user code only, the emulated
# 32-bit Wine (emulated/); runtime.sh says which. First it removes what an
# earlier recipe of this project left on the machine (remove-old-setup.sh).
# The WoW64 root is set up on every machine: where the 32-bit programs run
# emulated, its Wine still runs the 64-bit programs, so the way its sessions
# are entered is tested there too (tests/e2e/test_wow64_root.py).
#
#   setup.sh           (root) set up what is missing, reusing what is there
#   setup.sh --check   exit 0 when the set-up is complete and nothing old is left
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)

log() { echo "setup-i686: $*"; }
die() { echo "setup-i686: $*" >&2; exit 1; }

runtime=$("$HERE/runtime.sh")
case "${1:-}" in
--check)
    "$HERE/remove-old-setup.sh" --check && "$HERE/$runtime/setup.sh" --check && "$HERE/wow64/setup.sh" --check
    ;;
"")
    [ "$(id -u)" -eq 0 ] || die "setting up the 32-bit programs' Wine needs root"
    "$HERE/remove-old-setup.sh"
    log "this machine runs the 32-bit programs as on $(sed -n 's/^stands_for=//p' "$HERE/$runtime/profile")"
    "$HERE/$runtime/setup.sh"
    if [ "$runtime" != wow64 ]; then
        log "and the WoW64 root, whose Wine runs the 64-bit programs on any machine"
        "$HERE/wow64/setup.sh"
    fi
    ;;
*) die "unknown option $1" ;;
esac
