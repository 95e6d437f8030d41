# The cache folder's checks and set-up steps that both runtimes' setup.sh and enter.sh share (sourced).
#
# What the two set-ups (wow64/, emulated/) and their enter.sh share about the
# cache folder they live in. Sourced; the set-ups define DIR, RECIPE, log and
# die first.
#
# trusted_path PATH: true when PATH and every folder above it exist, are
# folders (after resolving links), are owned by root and are writable by no one
# else (no group or other write bit). Otherwise false, with TRUST_PROBLEM
# saying which component fails. Root runs programs from below such a folder,
# so no other user may be able to put anything there.
trusted_path() {
    TRUST_PROBLEM=""
    resolved=$(readlink -f -- "$1" 2>/dev/null) || resolved=""
    if [ -z "$resolved" ] || [ ! -d "$resolved" ]; then
        TRUST_PROBLEM="$1 is not a folder"
        return 1
    fi
    component=$resolved
    while :; do
        # %u owner, %a mode in octal
        set -- $(stat -c '%u %a' -- "$component")
        if [ "$1" != 0 ]; then
            TRUST_PROBLEM="$component is owned by uid $1, not root"
            return 1
        fi
        if [ $((0$2 & 022)) -ne 0 ]; then
            TRUST_PROBLEM="$component has mode $2: writable by a group or by other users"
            return 1
        fi
        [ "$component" = / ] && return 0
        component=$(dirname -- "$component")
    done
}

# private_folder PATH: trusted_path, and PATH itself open to root alone (mode
# 700): no other user can reach anything below it, such as the root's own
# world-writable var/tmp and dev/console.
private_folder() {
    trusted_path "$1" || return 1
    mode=$(stat -L -c '%a' -- "$1")
    if [ "$mode" != 700 ]; then
        TRUST_PROBLEM="$1 has mode $mode: other users can reach into it (700 is needed)"
        return 1
    fi
}

# refuse_untrusted WHO CACHE FOLDER...: exits 126 with WHO's message unless the
# cache folder is private to root and every FOLDER below it trusted (enter.sh
# checks them before it runs anything from them).
refuse_untrusted() {
    who=$1
    if ! private_folder "$2"; then
        echo "$who: refusing to run from $2: $TRUST_PROBLEM" >&2
        exit 126
    fi
    shift 2
    for folder in "$@"; do
        if ! trusted_path "$folder"; then
            echo "$who: refusing to run from $folder: $TRUST_PROBLEM" >&2
            exit 126
        fi
    done
}

# start_setup WHAT TOOL...: what every set-up from nothing does first: checks
# that it runs as root and has its tools and Debian's keyring, starts the clock
# (elapsed), and prepares the cache folder (below).
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
start_setup() {
    what=$1
    shift
    [ "$(id -u)" -eq 0 ] || die "setting up $what in $DIR needs root"
    START=$(date +%s)
    for tool in "$@"; do
        command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
    done
    [ -r "$KEYRING" ] || die "$KEYRING is missing (package debian-archive-keyring)"
    prepare_cache_folder
}

elapsed() { echo $(($(date +%s) - START)); }

# prepare_cache_folder: makes $DIR, root's and private to root, before anything
# goes in (one that is already there must already be so, with every folder
# above it), then waits for any other set-up in it, and for every Wine session
# running from it (each holds the lock shared), to end.
SETUP_LOCK_WAIT=${ORVANTA_SETUP_LOCK_WAIT:-300}
prepare_cache_folder() {
    trusted_path "$(dirname "$DIR")" || die "refusing $DIR: $TRUST_PROBLEM"
    [ -e "$DIR" ] || (umask 077 && mkdir "$DIR")
    private_folder "$DIR" || die "refusing $DIR: $TRUST_PROBLEM"
    exec 9>"$DIR/lock"
    flock -w "$SETUP_LOCK_WAIT" 9 ||
        die "$DIR is in use (another set-up, or a Wine session running from it) after $SETUP_LOCK_WAIT s: end it first"
}

# make_private_if_ours: a cache folder that an earlier recipe of this project
# made open to every user (mode 755) becomes private to root. Returns true when
# it changed it: what was built while other users could reach into the root
# must then be built again.
make_private_if_ours() {
    [ -d "$DIR" ] && [ ! -L "$DIR" ] && trusted_path "$DIR" || return 1
    grep -q "^${RECIPE%% *} recipe " "$DIR/ready" 2>/dev/null || return 1
    [ "$(stat -c '%a' -- "$DIR")" = 700 ] && return 1
    chmod 700 "$DIR"
    log "made $DIR private to root (it was open to every user)"
}

# The Debian mirror the machine's own apt set-up uses (the first one that is
# not a security suite, in its deb822 sources or its sources.list); the set-up
# stops when there is none rather than reach for an address of its own.
mirror() {
    uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed -n 's/^URIs: *\([^ ]*\).*/\1/p' | grep -v security | head -n1)
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' | grep -v security | head -n1)
    [ -n "$uri" ] || die "no Debian mirror in this machine's apt sources (/etc/apt/sources.list.d/*.sources, /etc/apt/sources.list): add one, or the set-up cannot fetch its root"
    echo "$uri"
}

# Every step of a set-up leaves its own mark (the recipe's text) when done, so
# a run cut short goes on where it stopped, and a new recipe redoes every step.
step_done() { [ "$(cat "$DIR/.$1" 2>/dev/null)" = "$RECIPE" ]; }
mark_done() { echo "$RECIPE" >"$DIR/.$1"; }
