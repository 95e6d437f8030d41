# trusted_path PATH: true when PATH and every folder above it exist, are
# folders (after resolving links), are owned by root and are writable by no one
# else (no group or other write bit). Otherwise false, with TRUST_PROBLEM
# saying which component fails. Sourced by the set-up and by enter.sh: root
# runs programs from below such a folder, so no other user may be able to put
# anything there.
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
