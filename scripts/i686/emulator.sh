#!/bin/sh
# Prints what runs a 32-bit Linux program of the unit tests here: nothing (they run
# as they are) where the processor runs 32-bit code, else the emulator that
# scripts/i686/emulated/setup.sh keeps in its cache folder, named on the command
# line of each run: no binfmt handler is involved.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ "$("$here/runtime.sh")" = emulated ] || exit 0
qemu=${ORVANTA_EMULATED32_DIR:-/var/cache/orvanta-emulated32}/qemu/qemu-i386
if [ ! -x "$qemu" ]; then
    echo "emulator.sh: no $qemu: run scripts/i686/setup.sh (make i686-env does)" >&2
    exit 1
fi
echo "$qemu"
