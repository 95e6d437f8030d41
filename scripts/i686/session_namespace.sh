# One mount namespace per Wine session, shared by both runtimes' enter.sh.
# Sourced.
#
# A persistent wineserver stays in the mount namespace of the call that
# started it, and hands every new process its working directory as a
# descriptor. A process created by another Windows process in a different
# namespace then finds that directory unreachable (getcwd fails, fontconfig
# says "out of memory"). So the first call of a session (a prefix) makes the
# namespace, with a keeper process (session_keeper.pl) holding it open, and
# every later call of that session joins it; the paths a call needs (below)
# are bound into it as calls first need them. The keeper ends, and the
# namespace with its mounts, a few seconds after the last process in it.
#
# The entering script defines, before it calls enter_session:
#   session_create STATE   starts, in the background, a new namespace whose
#                          first process is `session_keeper.pl STATE`
#   SESSION_HOST           where the machine's own paths are inside it
#   SESSION_TARGET         the folder the command is run chrooted in ("" for
#                          the namespace's own root)
#   SESSION_RUNTIME        the runtime's name (part of the session's key)
#   dir, here, repo        the cache folder, enter.sh's folder, this clone
#
# A call that cannot get the session's lock, or whose keeper does not come up,
# fails with a message instead of waiting for ever.
SESSION_LOCK_WAIT=${ORVANTA_SESSION_LOCK_WAIT:-60}
SESSION_START_WAIT=${ORVANTA_SESSION_START_WAIT:-30}
SESSION_KEEPER=$here/../session_keeper.pl
SESSION_JOIN=$here/../session_join.sh

session_fail() {
    echo "enter.sh: $*" >&2
    exit 126
}

# The caller's private folder for the sessions' state: a folder of its own in
# /tmp (bound into every namespace), as Wine keeps its server folders there.
session_state_dir() {
    state_dir=/tmp/.orvanta-i686-$(id -u)
    [ -e "$state_dir" ] || [ -L "$state_dir" ] || mkdir -m 700 "$state_dir" 2>/dev/null || true
    if [ -L "$state_dir" ] || [ ! -d "$state_dir" ]; then
        session_fail "$state_dir is not a folder"
    fi
    set -- $(stat -c '%u %a' -- "$state_dir")
    [ "$1" = "$(id -u)" ] || session_fail "$state_dir belongs to uid $1, not to this user"
    [ "$2" = 700 ] || session_fail "$state_dir has mode $2, not 700"
    echo "$state_dir"
}

# The session a call belongs to: its prefix, as Wine names it.
session_key() {
    prefix_of_call=${WINEPREFIX:-${HOME:-/}/.wine}
    printf '%s %s' "$SESSION_RUNTIME" "$(readlink -m -- "$prefix_of_call")" | cksum | cut -d' ' -f1
}

# The pid of STATE's keeper if it is alive and still holds the namespace it wrote down.
live_keeper() {
    read -r pid ns 2>/dev/null <"$1.pid" || return 0
    case $pid in '' | *[!0-9]*) return 0 ;; esac
    [ "$(readlink "/proc/$pid/ns/mnt" 2>/dev/null)" = "$ns" ] || return 0
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" = "orvanta-session-keeper $1 " ] || return 0
    echo "$pid"
}

# enter_session COMMAND [ARG...]: runs the command in its session's namespace.
enter_session() {
    state=$(session_state_dir)/$SESSION_RUNTIME-$(session_key)
    exec 9>>"$state.lock"
    flock -w "$SESSION_LOCK_WAIT" 9 ||
        session_fail "no turn at $state.lock within $SESSION_LOCK_WAIT s (another call of this session holds it)"
    keeper=$(live_keeper "$state")
    if [ -z "$keeper" ]; then
        rm -f "$state.pid" "$state.bound"
        # The keeper holds the cache folder's lock shared for as long as the
        # session lives: a set-up that rebuilds the root waits for it.
        (
            exec 8<"$dir/lock"
            flock -s -w "$SESSION_LOCK_WAIT" 8 ||
                session_fail "the root in $dir is being set up: no entry within $SESSION_LOCK_WAIT s"
            session_create "$state"
        ) 9>&- || exit
        waited=0
        while keeper=$(live_keeper "$state") && [ -z "$keeper" ]; do
            [ "$waited" -lt $((SESSION_START_WAIT * 10)) ] ||
                session_fail "the namespace of this Wine session did not come up within $SESSION_START_WAIT s"
            sleep 0.1
            waited=$((waited + 1))
        done
    fi
    cwd=$(pwd -P)
    prefix=""
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && prefix=$(cd "$WINEPREFIX" && pwd -P)
    # bubblewrap run by a user who is not root puts the namespace in a user namespace of its own.
    user_ns=""
    [ "$(readlink "/proc/$keeper/ns/user")" = "$(readlink /proc/self/ns/user)" ] ||
        user_ns="--user --preserve-credentials"
    # The joining shell drops the lock (fd 9) once it is in the namespace.
    exec nsenter --target "$keeper" --mount $user_ns -- /bin/sh "$SESSION_HOST$SESSION_JOIN" \
        "$state" "$SESSION_HOST" "$SESSION_TARGET" "$cwd" /tmp "$repo" "$cwd" "$prefix" "${HOME:-}" -- "$@"
}
