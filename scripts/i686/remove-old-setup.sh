#!/bin/sh
# Removes the machine-wide binfmt handler and cache folder that an earlier recipe of this project left.
#
# Removes what an earlier recipe of this project left on the machine: a
# qemu-i386 binfmt handler registered for the whole machine, pointing into its
# cache folder /var/cache/orvanta-wine32 (or $ORVANTA_WINE32_DIR), and that
# folder. A handler that is not that one is left as it is, whatever its name,
# and so is a folder of that name that the earlier recipe did not make. Also
# the sessions' state folder that earlier versions kept in /tmp, once no keeper
# of theirs runs from it.
#
#   remove-old-setup.sh           (root) remove them
#   remove-old-setup.sh --check   exit 0 when neither the handler nor the folder is there
set -eu
OLD_DIR=${ORVANTA_WINE32_DIR:-/var/cache/orvanta-wine32}
OLD_HANDLER=/proc/sys/fs/binfmt_misc/qemu-i386

log() { echo "setup-i686: $*"; }
die() { echo "setup-i686: $*" >&2; exit 1; }

old_handler_present() {
    [ -r "$OLD_HANDLER" ] && grep -qx "interpreter $OLD_DIR/qemu/qemu-i386" "$OLD_HANDLER"
}

OLD_STATE=${ORVANTA_OLD_SESSION_STATE:-/tmp/.orvanta-i686-0}

# Root's own folder (not a link, mode 700), its files only sessions' ones, and
# no earlier keeper named after it running.
old_state_present() {
    [ -d "$OLD_STATE" ] && [ ! -L "$OLD_STATE" ] && [ "$(stat -c '%u %a' -- "$OLD_STATE")" = "0 700" ] || return 1
    for left in "$OLD_STATE"/* "$OLD_STATE"/.[!.]*; do
        [ -e "$left" ] || [ -L "$left" ] || continue
        case ${left##*/} in wow64-* | emulated-*) ;; *) return 1 ;; esac
    done
    ! grep -qs "^orvanta-session-keeper $OLD_STATE/" /proc/[0-9]*/cmdline
}

old_cache_present() {
    [ -d "$OLD_DIR" ] && { grep -q '^orvanta-wine32 recipe' "$OLD_DIR/ready" 2>/dev/null ||
        [ -e "$OLD_DIR/qemu/qemu-i386" ]; }
}

case "${1:-}" in
--check)
    # The old sessions' folder is no part of the set-up: it goes when the set-up runs,
    # and a check that runs of earlier versions beside this one can fail would stop the tests.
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
if old_state_present; then
    rm -f -- "$OLD_STATE"/wow64-* "$OLD_STATE"/emulated-*
    rmdir -- "$OLD_STATE"
    log "removed the Wine sessions' state that earlier versions kept in $OLD_STATE"
fi
