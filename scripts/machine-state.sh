#!/bin/sh
# Prints what a build, a test run or a demo must leave as it found it: the
# machine's binfmt_misc handlers (each with its interpreter and flags) and its
# mounts. .ci/run compares a print before and after.
echo "== binfmt_misc"
if [ -e /proc/sys/fs/binfmt_misc/register ]; then
    for handler in /proc/sys/fs/binfmt_misc/*; do
        case ${handler##*/} in register | status) continue ;; esac
        echo "${handler##*/}: $(grep -E '^(enabled|disabled|interpreter|flags)' "$handler" | tr '\n' ' ')"
    done
else
    echo "(not mounted)"
fi
echo "== mounts"
awk '{ print $5, $9, $10 }' /proc/self/mountinfo | sort
