#!/bin/sh
# Runs a command of the WoW64 Wine root in its Wine session's namespace, as if it ran on the machine.
#
# Runs a command of the WoW64 Wine root (wine, wineserver, ...) as if it ran on
# the machine: same working directory, same paths. Every call of one Wine
# session (one prefix) runs in that session's mount namespace
# (../session_namespace.sh), which bubblewrap makes on the session's first
# call: the root's folders read-only, the machine's /dev, a fresh /proc, /tmp
# (X's and Wine's server sockets), the machine's own tree at /run/orvanta-host
# to bind from, and, as calls need them, this repository, the working
# directory, $WINEPREFIX and $HOME at their own paths. The mounts belong to the
# session's processes (a persistent wineserver among them) and vanish with the
# last of them, so nothing is left mounted however the command ends.
#
#   enter.sh COMMAND [ARG...]
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
repo=$(cd "$here/../../.." && pwd -P)
dir=${ORVANTA_WOW64_DIR:-/var/cache/orvanta-wow64}
root=$dir/root
. "$here/../cache_folder.sh"
. "$here/../session_namespace.sh"
[ "$(id -u)" -eq 0 ] || session_fail "the 32-bit programs' Wine in $dir is root's alone: run this as root"
if [ ! -x "$root/usr/bin/wine" ]; then
    echo "enter.sh: no WoW64 Wine in $root: run scripts/i686/setup.sh (make i686-env does)" >&2
    exit 127
fi
refuse_untrusted enter.sh "$dir" "$root" "$root/usr" "$root/etc"

SESSION_RUNTIME=wow64
SESSION_HOST=/run/orvanta-host
SESSION_TARGET=""
SESSION_OWN_USER_NS=0

session_create() {
    keeper_state=$1
    # The root's top level: its folders read-only, its links (bin -> usr/bin, ...) as links.
    set --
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
    setsid bwrap --proc /proc --dev-bind /dev /dev --dir /run --bind / "$SESSION_HOST" --bind /tmp /tmp "$@" \
        --setenv PATH /usr/bin:/bin --chdir / -- \
        /usr/bin/perl "$SESSION_HOST$SESSION_KEEPER" "$SESSION_HOST$keeper_state" </dev/null >/dev/null 2>&1 &
}
enter_session "$@"
