#!/bin/sh
# Runs a command of the WoW64 Wine root (wine, wineserver, ...) as if it ran on
# the machine: same working directory, same paths. bubblewrap gives the command
# a root of its own: the root's /usr and /etc read-only, the machine's /dev,
# a fresh /proc, and at their own paths /tmp (X's and Wine's server sockets),
# this repository, the working directory and $WINEPREFIX. The mounts belong to
# the processes it starts (a persistent wineserver among them) and vanish with
# the last of them, so nothing is left mounted however the command ends.
#
#   enter.sh COMMAND [ARG...]
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
repo=$(cd "$here/../../.." && pwd -P)
dir=${ORVANTA_WOW64_DIR:-/var/cache/orvanta-wow64}
root=$dir/root
. "$here/../cache_folder.sh"
if [ ! -x "$root/usr/bin/wine" ]; then
    echo "enter.sh: no WoW64 Wine in $root: run scripts/i686/setup.sh (make i686-env does)" >&2
    exit 127
fi
refuse_untrusted enter.sh "$dir" "$root" "$root/usr" "$root/etc"
cwd=$(pwd -P)
prefix=""
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && prefix=$(cd "$WINEPREFIX" && pwd -P)

# The root's top level: its folders read-only, its links (bin -> usr/bin, ...) as links.
set -- "$@" --end-of-command--
for entry in "$root"/*; do
    name=${entry##*/}
    case $name in
    proc | dev | tmp | sys | run | root | home | mnt | media | srv | boot) ;;
    *)
        if [ -L "$entry" ]; then
            set -- "$@" --symlink "$(readlink "$entry")" "/$name"
        elif [ -d "$entry" ]; then
            set -- "$@" --ro-bind "$entry" "/$name"
        fi
        ;;
    esac
done
# The paths the command sees as on the machine; one inside another is bound once.
bound=""
for path in /tmp "$repo" "$cwd" "$prefix" "${HOME:-}"; do
    [ -n "$path" ] && [ -d "$path" ] || continue
    covered=no
    for b in $bound; do
        case "$path/" in "$b"/*) covered=yes ;; esac
    done
    [ $covered = yes ] && continue
    set -- "$@" --bind "$path" "$path"
    bound="$bound $path"
done
set -- "$@" --
# Move the command behind the options.
while [ "$1" != --end-of-command-- ]; do
    set -- "$@" "$1"
    shift
done
shift
# Programs inside find the root's own tools, never these wrappers.
exec bwrap --proc /proc --dev-bind /dev /dev --dir /run \
    --setenv PATH /usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin \
    --chdir "$cwd" "$@"
