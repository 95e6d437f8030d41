#!/bin/sh
# Removes the machine-wide binfmt handler and cache folder that an earlier recipe of this project left.
#
# Removes what an earlier recipe of this project left on the machine: a
# qemu-i386 binfmt handler registered for the whole machine, pointing into its
# cache folder /var/cache/orvanta-wine32 (or $ORVANTA_WINE32_DIR), and that
# folder. A handler that is not that one is left as it is, whatever its name,
# and so is a folder of that name that the earlier recipe did not make.
#
#   remove-old-setup.sh           (root) remove them
#   remove-old-setup.sh --check   exit 0 when neither is there
set -eu
OLD_DIR=${ORVANTA_WINE32_DIR:-/var/cache/orvanta-wine32}
OLD_HANDLER=/proc/sys/fs/binfmt_misc/qemu-i386

log() { echo "setup-i686: $*"; }
die() { echo "setup-i686: $*" >&2; exit 1; }

old_handler_present() {
    [ -r "$OLD_HANDLER" ] && grep -qx "interpreter $OLD_DIR/qemu/qemu-i386" "$OLD_HANDLER"
}

old_cache_present() {
    [ -d "$OLD_DIR" ] && { grep -q '^orvanta-wine32 recipe' "$OLD_DIR/ready" 2>/dev/null ||
        [ -e "$OLD_DIR/qemu/qemu-i386" ]; }
}

case "${1:-}" in
--check)
    ! old_handler_present && ! old_cache_present
    exit
    ;;
"") ;;
*) die "unknown option $1" ;;
esac
if old_handler_present; then
    echo -1 >"$OLD_HANDLER"
    log "removed the machine's qemu-i386 binfmt handler that pointed into $OLD_DIR"
fi
if old_cache_present; then
    if awk -v p="$OLD_DIR" 'index($5, p "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
        die "something is still mounted below $OLD_DIR: not removing it"
    fi
    rm -rf --one-file-system "$OLD_DIR"
    log "removed the earlier 32-bit set-up in $OLD_DIR"
fi
