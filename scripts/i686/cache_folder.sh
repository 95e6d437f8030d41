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

# refuse_untrusted WHO FOLDER...: exits 126 with WHO's message unless every
# FOLDER is trusted (enter.sh checks the cache folder and the root's own before
# it runs anything from them).
refuse_untrusted() {
    who=$1
    shift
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
# above it), then waits for any other set-up in it to end.
prepare_cache_folder() {
    trusted_path "$(dirname "$DIR")" || die "refusing $DIR: $TRUST_PROBLEM"
    [ -e "$DIR" ] || (umask 022 && mkdir "$DIR")
    trusted_path "$DIR" || die "refusing $DIR: $TRUST_PROBLEM"
    exec 9>"$DIR/lock"
    flock 9
}

# The Debian mirror the machine already uses, else the default one.
mirror() {
    uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | grep -v security | head -n1)
    [ -n "$uri" ] || uri=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n1)
    echo "${uri:-http://deb.debian.org/debian}"
}

# Every step of a set-up leaves its own mark (the recipe's text) when done, so
# a run cut short goes on where it stopped, and a new recipe redoes every step.
step_done() { [ "$(cat "$DIR/.$1" 2>/dev/null)" = "$RECIPE" ]; }
mark_done() { echo "$RECIPE" >"$DIR/.$1"; }
