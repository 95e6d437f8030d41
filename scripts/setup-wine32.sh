#!/bin/sh
# Sets up what runs the 32-bit programs here: 32-bit Wine in an i386 Debian
# chroot whose ELF programs run through qemu's user-mode emulation (this
# kernel executes no 32-bit program by itself). Nothing i386 is installed on
# the machine: everything lives below $ORVANTA_WINE32_DIR, outside the clone,
# and is reused while its stamp names the current recipe.
#
#   setup-wine32.sh            set up what is missing (root; about 8 min from nothing)
#   setup-wine32.sh --binfmt   only register the emulator for i386 programs
#   setup-wine32.sh --check    exit 0 when the set-up is complete and registered
#
# Every step leaves its own mark (the recipe's text) when done, so a run cut
# short goes on where it stopped, and a new recipe redoes every step.
set -eu

RECIPE="orvanta-wine32 recipe 1: bookworm i386 minbase, wine wine32, qemu-user from bookworm-backports, trapno preload"
DIR=${ORVANTA_WINE32_DIR:-/var/cache/orvanta-wine32}
ROOT=$DIR/root
QEMU=$DIR/qemu/qemu-i386
STAMP=$DIR/ready
HERE=$(cd "$(dirname "$0")" && pwd)
BINFMT=/proc/sys/fs/binfmt_misc
# The i386 ELF executable and shared-object header, as qemu's own binfmt rules match it.
I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

log() { echo "setup-wine32: $*"; }
die() { echo "setup-wine32: $*" >&2; exit 1; }
elapsed() { echo $(($(date +%s) - START)); }

mirror() {
    # The Debian mirror the machine already uses, else the default one.
    uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | grep -v security | head -n1)
    [ -n "$uri" ] || uri=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n1)
    echo "${uri:-http://deb.debian.org/debian}"
}

binfmt_registered() {
    [ -r $BINFMT/qemu-i386 ] || return 1
    grep -qx enabled $BINFMT/qemu-i386 && grep -qx "interpreter $QEMU" $BINFMT/qemu-i386 &&
        grep -q '^flags: .*F' $BINFMT/qemu-i386
}

register_binfmt() {
    binfmt_registered && return 0
    [ "$(id -u)" -eq 0 ] || die "registering qemu-i386 for i386 programs needs root"
    [ -x "$QEMU" ] || die "$QEMU is missing: run $0 first"
    [ -e $BINFMT/register ] || mount -t binfmt_misc binfmt_misc $BINFMT ||
        die "cannot mount binfmt_misc on $BINFMT"
    # Another qemu-i386 rule (e.g. an older qemu) is replaced: it would win the match.
    [ -e $BINFMT/qemu-i386 ] && echo -1 >$BINFMT/qemu-i386
    # F: the kernel opens the emulator now, so it also serves programs inside the chroot.
    printf '%s' ":qemu-i386:M::$I386_MAGIC:$I386_MASK:$QEMU:F" >$BINFMT/register
    binfmt_registered || die "qemu-i386 did not register in $BINFMT"
    log "registered $QEMU for i386 programs"
}

complete() {
    [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$RECIPE" ] && [ -x "$ROOT/usr/bin/wine" ] && [ -x "$QEMU" ]
}

mounts_below() {
    # Mount points at or below $1, deepest first.
    awk -v p="$1" '$5 == p || index($5, p "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

unmount_below() {
    for m in $(mounts_below "$1"); do umount -l "$m" 2>/dev/null || true; done
    [ -z "$(mounts_below "$1")" ] || die "cannot unmount everything below $1: $(mounts_below "$1")"
}

fetch_qemu() {
    [ -x "$QEMU" ] && "$QEMU" --version 2>/dev/null | grep -q 'version \(9\|[1-9][0-9]\)\.' && return 0
    # bookworm's own qemu (7.2) makes every Wine process scan guest pages for about a
    # minute; the backports one does not. Fetched with a private apt state so that
    # the machine's sources and lists stay as they are.
    work=$DIR/qemu/apt
    rm -rf "$work" && mkdir -p "$work/lists/partial" "$work/archives/partial"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(mirror) bookworm-backports main" \
        >"$work/sources.list"
    set -- -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
        -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives" -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root
    apt-get "$@" -qq update
    (cd "$work" && apt-get "$@" -qq download qemu-user)
    deb=$(ls "$work"/qemu-user_*.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || die "qemu-user was not downloaded from bookworm-backports"
    dpkg-deb -x "$deb" "$work/x"
    "$work/x/usr/bin/qemu-i386" --version | head -n1
    ! readelf -l "$work/x/usr/bin/qemu-i386" | grep -q 'Requesting program interpreter' ||
        die "the qemu-i386 of $deb is not statically linked: it could not serve the chroot"
    cp "$work/x/usr/bin/qemu-i386" "$QEMU.tmp" && mv "$QEMU.tmp" "$QEMU"
    rm -rf "$work"
    log "qemu-i386 ready ($(elapsed) s)"
}

in_chroot() {
    # A private mount namespace: /proc, /sys and /dev are there for the command and
    # gone when it ends, whatever happens.
    unshare --mount --propagation private -- sh -ec '
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
            DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"' sh "$ROOT" "$@"
}

step_done() { [ "$(cat "$ROOT/.$1" 2>/dev/null)" = "$RECIPE" ]; }
mark_done() { echo "$RECIPE" >"$ROOT/.$1"; }

bootstrap() {
    step_done bootstrapped && return 0
    # A cut-short debootstrap cannot be resumed: start that step afresh.
    if [ -e "$ROOT" ]; then
        unmount_below "$ROOT"
        rm -rf --one-file-system "$ROOT"
    fi
    log "debootstrap of an i386 bookworm (about 2.5 min)"
    debootstrap --arch=i386 --variant=minbase bookworm "$ROOT" "$(mirror)" >"$DIR/debootstrap.log" 2>&1 ||
        die "debootstrap failed; the end of $DIR/debootstrap.log:
$(tail -n 20 "$DIR/debootstrap.log")"
    mark_done bootstrapped
    log "debootstrap done ($(elapsed) s)"
}

install_wine() {
    step_done wine-installed && [ -x "$ROOT/usr/bin/wine" ] && return 0
    log "wine and wine32 in the chroot (about 3 min)"
    # No service starts inside the chroot.
    printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
    chmod 755 "$ROOT/usr/sbin/policy-rc.d"
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
    unmount_below "$ROOT"
    in_chroot sh -ec 'dpkg --configure -a
        apt-get -qq update
        apt-get -y -qq install --no-install-recommends wine wine32 >/dev/null
        apt-get clean' >"$DIR/wine-install.log" 2>&1 ||
        die "installing wine in the chroot failed; the end of $DIR/wine-install.log:
$(tail -n 20 "$DIR/wine-install.log")"
    mark_done wine-installed
    log "wine installed ($(elapsed) s)"
}

install_trapno() {
    lib=/usr/local/lib/orvanta-trapno.so
    mkdir -p "$ROOT/usr/local/lib"
    gcc -m32 -O2 -Wall -Werror -shared -fPIC -o "$ROOT$lib.tmp" "$HERE/wine32/trapno.c" -ldl ||
        die "building the trap-number library failed (gcc-multilib missing?)"
    mv "$ROOT$lib.tmp" "$ROOT$lib"
    echo "$lib" >"$ROOT/etc/ld.so.preload"
}

main() {
    case "${1:-}" in
    --check)
        complete && binfmt_registered
        return
        ;;
    --binfmt)
        complete || die "the 32-bit Wine set-up in $DIR is not complete: run $0"
        register_binfmt
        return
        ;;
    "") ;;
    *) die "unknown option $1" ;;
    esac
    if complete; then
        register_binfmt
        log "reusing $DIR"
        return
    fi
    [ "$(id -u)" -eq 0 ] || die "setting up 32-bit Wine in $DIR needs root"
    START=$(date +%s)
    for tool in debootstrap unshare gcc dpkg-deb readelf flock; do
        command -v $tool >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
    done
    mkdir -p "$DIR/qemu"
    # Only one set-up at a time; a second one waits for the first.
    exec 9>"$DIR/lock"
    flock 9
    if complete; then
        register_binfmt
        return
    fi
    rm -f "$STAMP"
    fetch_qemu
    register_binfmt
    bootstrap
    install_wine
    install_trapno
    in_chroot wine --version >/dev/null 2>&1 || die "wine does not start in the chroot"
    echo "$RECIPE" >"$STAMP"
    log "ready in $DIR ($(elapsed) s)"
}

main "$@"
