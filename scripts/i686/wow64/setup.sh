#!/bin/sh
# Sets up the WoW64 Wine (an amd64 Debian root with Wine 10 and the i386 PE DLLs) in the cache folder.
#
# Sets up what runs the 32-bit programs here as they run on 64-bit Windows: a
# 64-bit Wine (9 or later) in its WoW64 mode, which runs 32-bit Windows
# programs natively with no 32-bit Linux library. It lives in an amd64 Debian
# root below one root-owned cache folder and is entered with bubblewrap
# (enter.sh beside this file), whose mounts belong to the processes it starts.
# Nothing i386 is installed on the machine, no binfmt handler is registered,
# and nothing is mounted that outlives the set-up.
#
#   setup.sh           set up what is missing (root; about 90 s from nothing)
#   setup.sh --check   exit 0 when the set-up is complete and safe to run from
#
# The folder is $ORVANTA_WOW64_DIR, default /var/cache/orvanta-wow64. It is
# private to root (mode 700), and every folder on its path must be owned by
# root and writable by nobody else, or the set-up (and every entry into it)
# refuses it: root runs programs from it.
#
# Every step leaves its own mark (the recipe's text) when done, so a run cut
# short goes on where it stopped, and a new recipe redoes every step.
set -eu

RECIPE="orvanta-wow64 recipe 1: trixie amd64 minbase, wine wine64 libwine, i386 PE DLLs of libwine:i386"
DIR=${ORVANTA_WOW64_DIR:-/var/cache/orvanta-wow64}
ROOT=$DIR/root
STAMP=$DIR/ready
HERE=$(cd "$(dirname "$0")" && pwd)

log() { echo "setup-wow64: $*"; }
die() { echo "setup-wow64: $*" >&2; exit 1; }

. "$HERE/../cache_folder.sh"

complete() {
    [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$RECIPE" ] && [ -x "$ROOT/usr/bin/wine" ]
}

# Runs a command as root inside the root, with the network and a private
# /proc, /dev and /tmp; the mounts end with the command.
in_root() {
    bwrap --bind "$ROOT" / --proc /proc --dev /dev --perms 1777 --tmpfs /tmp \
        --ro-bind /etc/resolv.conf /etc/resolv.conf \
        --unsetenv TMPDIR --setenv PATH /usr/sbin:/usr/bin:/sbin:/bin --setenv HOME /root \
        --setenv DEBIAN_FRONTEND noninteractive --setenv LC_ALL C -- "$@"
}

bootstrap() {
    step_done bootstrapped && return 0
    # A cut-short debootstrap cannot be resumed: start that step afresh.
    [ -e "$ROOT" ] && rm -rf --one-file-system "$ROOT"
    log "debootstrap of an amd64 trixie, signatures checked (about 30 s)"
    uri=$(mirror)
    debootstrap --variant=minbase --force-check-gpg --keyring="$KEYRING" trixie "$ROOT" "$uri" \
        >"$DIR/debootstrap.log" 2>&1 ||
        die "debootstrap failed; the end of $DIR/debootstrap.log:
$(tail -n 20 "$DIR/debootstrap.log")"
    mark_done bootstrapped
    log "debootstrap done ($(elapsed) s)"
}

install_wine() {
    step_done wine-installed && [ -x "$ROOT/usr/bin/wine" ] && return 0
    log "wine in the root (about 30 s)"
    # No service starts inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
    chmod 755 "$ROOT/usr/sbin/policy-rc.d"
    in_root sh -ec 'dpkg --configure -a
        apt-get -qq --error-on=any update
        apt-get -y -qq install --no-install-recommends wine wine64 libwine >/dev/null
        apt-get clean' >"$DIR/wine-install.log" 2>&1 ||
        die "installing wine in the root failed; the end of $DIR/wine-install.log:
$(tail -n 20 "$DIR/wine-install.log")"
    mark_done wine-installed
    log "wine installed ($(elapsed) s)"
}

install_i386_dlls() {
    # The amd64 libwine leaves i386-windows empty; the i386 one holds the 32-bit
    # PE DLLs that WoW64 mode loads. Only those are taken: the root stays amd64.
    step_done i386-dlls && return 0
    log "the 32-bit PE DLLs of libwine:i386 (about 20 s)"
    # The work folder is the root's /root, which only root can enter: never the
    # root's shared /var/tmp, where another process could swap the DLLs.
    in_root sh -ec 'dpkg --add-architecture i386
        apt-get -qq --error-on=any update
        work=/root/libwine-i386
        rm -rf "$work" && mkdir -m 700 "$work" && cd "$work"
        version=$(dpkg-query -W -f="\${Version}" libwine)
        # The same version as the amd64 libwine: the DLLs must match its loader.
        apt-get -qq -o APT::Sandbox::User=root download "libwine:i386=$version"
        dpkg-deb -x libwine_*_i386.deb x
        # Swapped in whole: a program of a running session keeps the files it mapped.
        dlls=/usr/lib/x86_64-linux-gnu/wine/i386-windows
        rm -rf "$dlls.new" "$dlls.old"
        cp -a "$dlls" "$dlls.new"
        cp -a x/usr/lib/i386-linux-gnu/wine/i386-windows/. "$dlls.new/"
        mv "$dlls" "$dlls.old" && mv "$dlls.new" "$dlls" && rm -rf "$dlls.old"
        cd / && rm -rf "$work"
        dpkg --remove-architecture i386 2>/dev/null || true
        apt-get -qq update
        apt-get clean' >"$DIR/i386-dlls.log" 2>&1 ||
        die "fetching the 32-bit DLLs failed; the end of $DIR/i386-dlls.log:
$(tail -n 20 "$DIR/i386-dlls.log")"
    [ -f "$ROOT/usr/lib/x86_64-linux-gnu/wine/i386-windows/kernel32.dll" ] ||
        die "no kernel32.dll in the root's i386-windows folder after unpacking libwine:i386"
    mark_done i386-dlls
    log "32-bit DLLs in place ($(elapsed) s)"
}

main() {
    case "${1:-}" in
    --check)
        complete && private_folder "$DIR" && trusted_path "$ROOT"
        return
        ;;
    "") ;;
    *) die "unknown option $1" ;;
    esac
    if make_private_if_ours; then
        # Its 32-bit DLLs were unpacked in the root's shared temporary folder
        # while other users could reach it: take them again.
        rm -f "$DIR/.i386-dlls" "$STAMP"
    fi
    if complete; then
        private_folder "$DIR" || die "refusing $DIR: $TRUST_PROBLEM"
        log "reusing $DIR"
        return
    fi
    start_setup "the WoW64 Wine" debootstrap bwrap flock
    if complete; then
        return
    fi
    rm -f "$STAMP"
    bootstrap
    install_wine
    install_i386_dlls
    trusted_path "$ROOT" || die "refusing $ROOT: $TRUST_PROBLEM"
    in_root wine --version >/dev/null 2>&1 || die "wine does not start in $ROOT"
    echo "$RECIPE" >"$STAMP"
    log "ready in $DIR ($(elapsed) s)"
}

main "$@"
