#!/bin/sh
# Runs a command of the emulated 32-bit Wine root (wine, wineserver, ...) as if it
# ran on the machine: same working directory, same paths. In namespaces of its
# own (private_binfmt.py: i386 programs go to the emulator there only), the root
# gets /proc, /sys, /dev and, at their own paths, /tmp (where X's sockets and
# Wine's server sockets are), this repository, the working directory and
# $WINEPREFIX. The mounts and the emulator's registration vanish with the
# namespaces' last process, so nothing is left however the command ends.
#
#   enter.sh COMMAND [ARG...]
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
repo=$(cd "$here/../../.." && pwd -P)
dir=${ORVANTA_EMULATED32_DIR:-/var/cache/orvanta-emulated32}
root=$dir/root
qemu=$dir/qemu/qemu-i386
. "$here/../cache_folder.sh"
if [ ! -x "$root/usr/bin/wine" ] || [ ! -x "$qemu" ]; then
    echo "enter.sh: no emulated 32-bit Wine in $dir: run scripts/i686/setup.sh (make i686-env does)" >&2
    exit 127
fi
refuse_untrusted enter.sh "$dir" "$dir/qemu" "$root" "$root/usr" "$root/etc"
cwd=$(pwd -P)
prefix=""
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && prefix=$(cd "$WINEPREFIX" && pwd -P)
# Programs inside find the root's own tools, never these wrappers.
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin
exec python3 "$here/private_binfmt.py" "$qemu" sh -ec '
    root=$1 cwd=$2
    shift 2
    mount --rbind /proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    bound=""
    while [ "$1" != "--" ]; do
        path=$1
        shift
        [ -n "$path" ] && [ -d "$path" ] || continue
        covered=no
        for b in $bound; do
            case "$path/" in "$b"/*) covered=yes ;; esac
        done
        [ $covered = yes ] && continue
        mkdir -p "$root$path"
        mount --rbind "$path" "$root$path"
        bound="$bound $path"
    done
    shift
    exec unshare --root="$root" --wd="$cwd" -- "$@"' \
    enter "$root" "$cwd" /tmp "$repo" "$cwd" "$prefix" -- "$@"
