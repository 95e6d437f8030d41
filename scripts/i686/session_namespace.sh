# One mount namespace per Wine session, joined by every call of it: enter_session, for both runtimes' enter.sh.
# Sourced.
#
# A persistent wineserver stays in the mount namespace of the call that
# started it, and hands every new process its working directory as a
# descriptor. A process created by another Windows process in a different
# namespace then finds that directory unreachable (getcwd fails, fontconfig
# says "out of memory"). So the first call of a session (a prefix) makes the
# namespace, with a keeper process (session_keeper.pl) holding it open, and
# every later call of that session joins it; the paths a call needs
# (session_join.sh) are bound into it as calls first need them. The keeper
# ends, and the namespace with its mounts, a few seconds after the last
# process in it, and removes the session's files as it goes.
#
# Who the keeper is, is never judged by a pid: a pid, its namespace's number
# and its command line can all be had by another user. The sessions' files
# live below the cache folder, which only root can enter, and a keeper holds
# STATE.live locked for as long as it runs: only one of root's own keepers
# can hold it, and while it does its pid, in STATE.pid, is its own.
#
# The entering script defines, before it calls enter_session:
#   session_create STATE   starts, in the background, a new namespace whose
#                          first process is `session_keeper.pl STATE` (STATE
#                          as $SESSION_HOST$STATE inside)
#   SESSION_HOST           where the machine's own paths are inside it
#   SESSION_TARGET         the folder the command is run chrooted in ("" for
#                          the namespace's own root)
#   SESSION_RUNTIME        the runtime's name (part of the session's key)
#   SESSION_OWN_USER_NS    1 when the namespace has a user namespace of its
#                          own (made by root with it), 0 when it has ours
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

# Sets state_dir: the sessions' folder below the cache folder, root's and
# private to root like the cache folder itself (made here on first use).
session_state_dir() {
    state_dir=$dir/sessions
    [ -e "$state_dir" ] || [ -L "$state_dir" ] || (umask 077 && mkdir "$state_dir" 2>/dev/null) || true
    [ ! -L "$state_dir" ] && [ -d "$state_dir" ] || session_fail "$state_dir is not a folder"
    private_folder "$state_dir" || session_fail "refusing $state_dir: $TRUST_PROBLEM"
}

# The session a call belongs to: its prefix, as Wine names it.
session_key() {
    prefix_of_call=${WINEPREFIX:-${HOME:-/}/.wine}
    printf '%s %s' "$SESSION_RUNTIME" "$(readlink -m -- "$prefix_of_call")" | cksum | cut -d' ' -f1
}

# Takes STATE.lock on fd 9: one call of a session at a time, and never while
# its keeper ends. The keeper removes the file as it ends, so a lock taken on
# a file no longer at that path guards nothing: then the call takes it again.
session_lock() {
    tries=0
    while :; do
        exec 9>>"$state.lock"
        flock -w "$SESSION_LOCK_WAIT" 9 ||
            session_fail "no turn at $state.lock within $SESSION_LOCK_WAIT s (another call of this session holds it)"
        [ "$(stat -L -c %d:%i /proc/self/fd/9)" = "$(stat -c %d:%i -- "$state.lock" 2>/dev/null)" ] && return 0
        tries=$((tries + 1))
        [ "$tries" -lt 50 ] || session_fail "$state.lock keeps being removed under this call"
    done
}

# True while STATE's keeper runs (it holds STATE.live).
keeper_runs() {
    held=0
    flock -n -E 75 "$state.live" true || held=$?
    case $held in
    0) return 1 ;;
    75) return 0 ;;
    *) session_fail "cannot open $state.live" ;;
    esac
}

# The pids of root's processes in mount namespace $1.
processes_in() {
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/ns/mnt" 2>/dev/null)" = "$1" ] && [ "$(stat -c %u "$proc" 2>/dev/null)" = 0 ]; then
            printf '%s ' "${proc#/proc/}"
        fi
    done
    return 0
}

# Starts STATE's keeper and waits until it runs. A STATE.pid still there is
# that of a keeper that was killed: if processes of its session still run in
# its namespace (its wineserver), a new namespace would split the session in
# two, so the call fails instead.
start_keeper() {
    if [ -e "$state.pid" ]; then
        read -r old_pid old_ns <"$state.pid" || true
        left=$(processes_in "${old_ns:-none}")
        left=${left% }
        [ -z "$left" ] || session_fail "the keeper of this Wine session (pid $old_pid) has ended, but processes of the session still run in its namespace $old_ns (pids $left): a new namespace would split the session in two; end them (its wineserver among them) and call again"
    fi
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
    until [ -s "$state.pid" ]; do
        [ "$waited" -lt $((SESSION_START_WAIT * 10)) ] ||
            session_fail "the namespace of this Wine session did not come up within $SESSION_START_WAIT s"
        sleep 0.1
        waited=$((waited + 1))
    done
    # It writes STATE.pid once it holds STATE.live.
    keeper_runs || session_fail "the keeper of this Wine session ended as it started"
}

# enter_session COMMAND [ARG...]: runs the command in its session's namespace.
enter_session() {
    session_state_dir
    state=$state_dir/$SESSION_RUNTIME-$(session_key)
    session_lock
    keeper_runs || start_keeper
    # Written by the keeper itself, in a folder only root can write.
    read -r keeper ns <"$state.pid" || session_fail "$state.pid is unreadable"
    case $keeper in '' | *[!0-9]*) session_fail "$state.pid names no pid" ;; esac
    [ -e "/proc/$keeper/ns/mnt" ] || session_fail "the keeper $keeper of this Wine session has gone"
    exec 7<"/proc/$keeper/ns/mnt" 6<"/proc/$keeper/ns/user"
    # Still locked after they were opened: they are the keeper's, whose pid no
    # one else can have had meanwhile.
    keeper_runs || session_fail "the keeper of this Wine session ended while the call joined it"
    [ "$(readlink /proc/self/fd/7)" = "$ns" ] && [ "$(stat -c %u "/proc/$keeper")" = 0 ] ||
        session_fail "the process $keeper is not this session's keeper"
    user_ns=""
    if [ "$(readlink /proc/self/fd/6)" != "$(readlink /proc/self/ns/user)" ]; then
        [ "$SESSION_OWN_USER_NS" = 1 ] || session_fail "the keeper $keeper is in another user namespace"
        user_ns="--user=/proc/self/fd/6 --preserve-credentials"
    fi
    cwd=$(pwd -P)
    prefix=""
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && prefix=$(cd "$WINEPREFIX" && pwd -P)
    # The joining shell drops the lock (fd 9) and the namespaces (6, 7) once in.
    exec nsenter --mount=/proc/self/fd/7 $user_ns -- /bin/sh "$SESSION_HOST$SESSION_JOIN" \
        "$SESSION_HOST$state" "$SESSION_HOST" "$SESSION_TARGET" "$cwd" /tmp "$repo" "$cwd" "$prefix" "${HOME:-}" -- "$@"
}
