#!/bin/sh
# Runs a command of the 32-bit Wine chroot (wine, wineserver, ...) as if it ran
# on the machine: same working directory, same paths. In a mount namespace of
# its own, the chroot gets /proc, /sys, /dev and, at their own paths, /tmp
# (where X's sockets and Wine's server sockets are), this repository, the
# working directory and $WINEPREFIX. The mounts vanish with the namespace's last
# process, so nothing is left mounted however the command ends.
#
#   enter.sh COMMAND [ARG...]
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
repo=$(cd "$here/../.." && pwd -P)
root=${ORVANTA_WINE32_DIR:-/var/cache/orvanta-wine32}/root
if [ ! -x "$root/usr/bin/wine" ]; then
    echo "enter.sh: no 32-bit Wine in $root: run scripts/setup-wine32.sh (make deps does)" >&2
    exit 127
fi
[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] || "$repo/scripts/setup-wine32.sh" --binfmt >&2
cwd=$(pwd -P)
prefix=""
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && prefix=$(cd "$WINEPREFIX" && pwd -P)
# Programs inside find the chroot's own tools, never these wrappers.
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin
exec unshare --mount --propagation private -- sh -ec '
    root=$1 cwd=$2
    shift 2
    mount -t proc proc "$root/proc"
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
