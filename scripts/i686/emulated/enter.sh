#!/bin/sh
# Runs a command of the emulated 32-bit Wine root in its Wine session's namespaces, as if it ran on the machine.
#
# Runs a command of the emulated 32-bit Wine root (wine, wineserver, ...) as if it
# ran on the machine: same working directory, same paths. Every call of one Wine
# session (one prefix) runs in that session's namespaces (../session_namespace.sh),
# made on its first call: a user and a mount namespace of their own
# (private_binfmt.py: i386 programs go to the emulator there only) in which the
# root gets /proc, /sys and /dev and, as calls need them, at their own paths /tmp
# (where X's sockets and Wine's server sockets are), this repository, the working
# directory, $WINEPREFIX and $HOME; the command then runs chrooted in the root.
# The mounts and the emulator's registration vanish with the namespaces' last
# process, so nothing is left however the command ends.
#
#   enter.sh COMMAND [ARG...]
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
repo=$(cd "$here/../../.." && pwd -P)
dir=${ORVANTA_EMULATED32_DIR:-/var/cache/orvanta-emulated32}
root=$dir/root
qemu=$dir/qemu/qemu-i386
. "$here/../cache_folder.sh"
. "$here/../session_namespace.sh"
[ "$(id -u)" -eq 0 ] || session_fail "the 32-bit programs' Wine in $dir is root's alone: run this as root"
if [ ! -x "$root/usr/bin/wine" ] || [ ! -x "$qemu" ]; then
    echo "enter.sh: no emulated 32-bit Wine in $dir: run scripts/i686/setup.sh (make i686-env does)" >&2
    exit 127
fi
refuse_untrusted enter.sh "$dir" "$dir/qemu" "$root" "$root/usr" "$root/etc"

SESSION_RUNTIME=emulated
SESSION_HOST=""
SESSION_TARGET=$root
# private_binfmt.py gives the session a user namespace of its own (root in it).
SESSION_OWN_USER_NS=1

session_create() {
    # The keeper is the machine's Perl, outside the chroot: the namespace's own
    # view is the machine's, with the root's mounts below $root.
    setsid python3 "$here/private_binfmt.py" "$qemu" sh -ec '
        root=$1
        for fs in proc sys dev; do
            [ -d "$root/$fs" ] && [ ! -L "$root/$fs" ] || { echo "no folder $fs in $root" >&2; exit 1; }
            mount --rbind "/$fs" "$root/$fs"
        done
        exec /usr/bin/perl "$2" "$3"' \
        create "$root" "$SESSION_KEEPER" "$1" </dev/null >/dev/null 2>&1 &
}
enter_session "$@"
