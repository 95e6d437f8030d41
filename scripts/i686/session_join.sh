#!/bin/sh
# The half of enter.sh that runs inside a Wine session's namespace: binds the paths the call needs, then runs it.
#
# (session_namespace.sh joins the namespace.) It binds the paths the call needs
# that the namespace lacks, drops the session's lock and runs the command.
#
#   session_join.sh STATE HOST TARGET CWD PATH... -- COMMAND [ARG...]
#
# HOST is where the machine's paths are in the namespace, TARGET the folder the
# command runs chrooted in ("" for none). STATE.bound lists the paths bound so
# far; a path inside one of them is not bound again.
set -eu
state=$1 host=$2 target=$3 cwd=$4
shift 4

fail() {
    echo "enter.sh: $*" >&2
    exit 126
}

covered() {
    [ -f "$state.bound" ] || return 1
    while IFS= read -r bound; do
        case "$1/" in "$bound"/*) return 0 ;; esac
    done <"$state.bound"
    return 1
}

# Makes TARGET/PATH one component at a time, so that a link in the root (its
# var/run -> /run, say) never leads a folder onto the machine.
make_folder() {
    below=$1
    rest=${2#/}
    while [ -n "$rest" ]; do
        component=${rest%%/*}
        case $rest in */*) rest=${rest#*/} ;; *) rest="" ;; esac
        [ -n "$component" ] || continue
        below=$below/$component
        [ -L "$below" ] && fail "cannot bind $2 into the session: $below is a link"
        [ -d "$below" ] || mkdir "$below" || fail "cannot make $below for $2"
    done
}

while [ "$1" != -- ]; do
    path=$1
    shift
    [ -n "$path" ] && [ -d "$host$path" ] || continue
    covered "$path" && continue
    make_folder "$target" "$path"
    mount --rbind "$host$path" "$target$path" || fail "cannot bind $path into the session"
    echo "$path" >>"$state.bound"
done
shift
exec 9>&- 7<&- 6<&-
# Programs inside find the root's own tools, never the wrappers.
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin
if [ -n "$target" ]; then
    exec unshare --root="$target" --wd="$cwd" -- "$@"
fi
cd "$cwd"
exec "$@"
