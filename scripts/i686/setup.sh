#!/bin/sh
# Sets up what runs the 32-bit programs on this machine: the WoW64 Wine (wow64/)
# or, on a machine whose processor runs 64-bit user code only, the emulated
# 32-bit Wine (emulated/); runtime.sh says which. First it removes what an
# earlier recipe of this project left on the machine (remove-old-setup.sh).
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
    "$HERE/remove-old-setup.sh" --check && "$HERE/$runtime/setup.sh" --check
    ;;
"")
    [ "$(id -u)" -eq 0 ] || die "setting up the 32-bit programs' Wine needs root"
    "$HERE/remove-old-setup.sh"
    log "this machine runs the 32-bit programs $( [ "$runtime" = wow64 ] &&
        echo "under WoW64, as on 64-bit Windows" || echo "emulated: its processor runs 64-bit user code only")"
    "$HERE/$runtime/setup.sh"
    ;;
*) die "unknown option $1" ;;
esac
