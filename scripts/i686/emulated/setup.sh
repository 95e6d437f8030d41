#!/bin/sh
# Sets up the emulated 32-bit Wine (i386 root under qemu-user) for a processor that runs no 32-bit code.
#
# Sets up what runs the 32-bit programs on a machine whose processor runs
# 64-bit user code only (runtime.sh beside the parent folder tells): 32-bit Wine
# in an i386 Debian root whose programs run under qemu's user-mode emulation.
# The emulator is registered for i386 programs only inside the namespaces that
# private_binfmt.py makes for the set-up and for each Wine session (enter.sh),
# never for the machine. Everything lives below one cache folder private to
# root (mode 700), $ORVANTA_EMULATED32_DIR (default /var/cache/orvanta-emulated32),
# which the set-up refuses unless every folder on its path is root's and
# writable by no one else, and which is reused while its stamp names the
# current recipe.
#
#   setup.sh           set up what is missing (root; about 6 min from nothing)
#   setup.sh --check   exit 0 when the set-up is complete and safe to run from
#
# Every step leaves its own mark (the recipe's text) when done, so a run cut
# short goes on where it stopped, and a new recipe redoes every step.
set -eu

RECIPE="orvanta-emulated32 recipe 1: bookworm i386 minbase (signatures checked), wine wine32, qemu-user from bookworm-backports, trapno preload, private binfmt"
DIR=${ORVANTA_EMULATED32_DIR:-/var/cache/orvanta-emulated32}
ROOT=$DIR/root
QEMU=$DIR/qemu/qemu-i386
STAMP=$DIR/ready
HERE=$(cd "$(dirname "$0")" && pwd)

log() { echo "setup-emulated32: $*"; }
die() { echo "setup-emulated32: $*" >&2; exit 1; }

. "$HERE/../cache_folder.sh"

complete() {
    [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$RECIPE" ] && [ -x "$ROOT/usr/bin/wine" ] && [ -x "$QEMU" ]
}

fetch_qemu() {
    [ -x "$QEMU" ] && "$QEMU" --version 2>/dev/null | grep -q 'version \(9\|[1-9][0-9]\)\.' && return 0
    # bookworm's own qemu (7.2) makes every Wine process scan guest pages for about a
    # minute; the backports one does not. Fetched with a private apt state (signatures
    # checked against Debian's keyring) so that the machine's sources and lists stay as
    # they are.
    work=$DIR/qemu/apt
    rm -rf "$work" && mkdir -p "$work/lists/partial" "$work/archives/partial"
    uri=$(mirror)
    echo "deb [signed-by=$KEYRING] $uri bookworm-backports main" >"$work/sources.list"
    set -- -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
        -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives" -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root
    apt-get "$@" -qq --error-on=any update
    (cd "$work" && apt-get "$@" -qq download qemu-user)
    deb=$(ls "$work"/qemu-user_*.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || die "qemu-user was not downloaded from bookworm-backports"
    dpkg-deb -x "$deb" "$work/x"
    "$work/x/usr/bin/qemu-i386" --version | head -n1
    ! readelf -l "$work/x/usr/bin/qemu-i386" | grep -q 'Requesting program interpreter' ||
        die "the qemu-i386 of $deb is not statically linked: it could not serve the root"
    cp "$work/x/usr/bin/qemu-i386" "$QEMU.tmp" && mv "$QEMU.tmp" "$QEMU"
    rm -rf "$work"
    log "qemu-i386 ready ($(elapsed) s)"
}

in_root() {
    # A namespace of its own where i386 programs run emulated, and in it a private
    # mount namespace: /proc, /sys and /dev are there for the command and gone when
    # it ends, whatever happens.
    python3 "$HERE/private_binfmt.py" "$QEMU" sh -ec '
        root=$1; shift
        mount --rbind /proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
            DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"' sh "$ROOT" "$@"
}

bootstrap() {
    step_done bootstrapped && return 0
    # A cut-short debootstrap cannot be resumed: start that step afresh.
    [ -e "$ROOT" ] && rm -rf --one-file-system "$ROOT"
    log "debootstrap of an i386 bookworm, signatures checked (about 2.5 min)"
    uri=$(mirror)
    # The first stage only unpacks (and makes the device nodes, as root); the second
    # runs the root's own (i386) programs, in a user namespace, where no device node
    # can be made: told it is in a container, it does not try.
    debootstrap --arch=i386 --variant=minbase --force-check-gpg --keyring="$KEYRING" --foreign \
        bookworm "$ROOT" "$uri" >"$DIR/debootstrap.log" 2>&1 &&
        in_root env container=lxc /debootstrap/debootstrap --second-stage >>"$DIR/debootstrap.log" 2>&1 ||
        die "debootstrap failed; the end of $DIR/debootstrap.log:
$(tail -n 20 "$DIR/debootstrap.log")"
    mark_done bootstrapped
    log "debootstrap done ($(elapsed) s)"
}

install_wine() {
    step_done wine-installed && [ -x "$ROOT/usr/bin/wine" ] && return 0
    log "wine and wine32 in the root (about 3 min)"
    # No service starts inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
    chmod 755 "$ROOT/usr/sbin/policy-rc.d"
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
    in_root sh -ec 'dpkg --configure -a
        apt-get -qq --error-on=any update
        apt-get -y -qq install --no-install-recommends wine wine32 >/dev/null
        apt-get clean' >"$DIR/wine-install.log" 2>&1 ||
        die "installing wine in the root failed; the end of $DIR/wine-install.log:
$(tail -n 20 "$DIR/wine-install.log")"
    mark_done wine-installed
    log "wine installed ($(elapsed) s)"
}

install_trapno() {
    lib=/usr/local/lib/orvanta-trapno.so
    mkdir -p "$ROOT/usr/local/lib"
    gcc -m32 -O2 -Wall -Werror -shared -fPIC -o "$ROOT$lib.tmp" "$HERE/trapno.c" -ldl ||
        die "building the trap-number library failed (gcc-multilib missing?)"
    mv "$ROOT$lib.tmp" "$ROOT$lib"
    echo "$lib" >"$ROOT/etc/ld.so.preload"
}

main() {
    case "${1:-}" in
    --check)
        complete && private_folder "$DIR" && trusted_path "$ROOT" && trusted_path "$DIR/qemu"
        return
        ;;
    "") ;;
    *) die "unknown option $1" ;;
    esac
    # Nothing of this set-up worked in the root's shared folders: making the
    # folder private is enough.
    make_private_if_ours || true
    if complete; then
        private_folder "$DIR" || die "refusing $DIR: $TRUST_PROBLEM"
        log "reusing $DIR"
        return
    fi
    start_setup "the emulated 32-bit Wine" debootstrap python3 gcc dpkg-deb readelf flock
    (umask 022 && mkdir -p "$DIR/qemu")
    if complete; then
        return
    fi
    rm -f "$STAMP"
    fetch_qemu
    bootstrap
    install_wine
    install_trapno
    trusted_path "$ROOT" || die "refusing $ROOT: $TRUST_PROBLEM"
    in_root wine --version >/dev/null 2>&1 || die "wine does not start in the root"
    echo "$RECIPE" >"$STAMP"
    log "ready in $DIR ($(elapsed) s)"
}

main "$@"
