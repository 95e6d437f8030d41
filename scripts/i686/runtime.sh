#!/bin/sh
# Prints how this machine runs the 32-bit programs: wow64 or emulated.
#
# Prints how this machine runs the 32-bit programs:
#
#   wow64      as on 64-bit Windows: a 64-bit Wine in its WoW64 mode runs their
#              32-bit code natively (wow64/), which needs the 32-bit code segment
#              that Linux offers 64-bit processes;
#   emulated   a 32-bit Wine whose every process runs under qemu's user-mode
#              emulation (emulated/), on a machine whose processor runs 64-bit
#              user code only (some hypervisors withhold the 32-bit segment; the
#              kernel then says "IA-32 emulation off" and refuses i386 programs).
#
# ORVANTA_I686_RUNTIME=wow64|emulated overrides the probe.
set -eu
case "${ORVANTA_I686_RUNTIME:-}" in
wow64 | emulated)
    echo "$ORVANTA_I686_RUNTIME"
    exit 0
    ;;
"") ;;
*)
    echo "runtime.sh: ORVANTA_I686_RUNTIME=$ORVANTA_I686_RUNTIME: expected wow64 or emulated" >&2
    exit 2
    ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# LAR reads a selector's descriptor: valid, present, code, 32-bit (D set, L clear).
cat >"$work/probe.c" <<'C'
int main(void) {
    unsigned long rights = 0;
    unsigned char valid = 0;
    __asm__ volatile("lar %2, %0\n\tsetz %1" : "=r"(rights), "=q"(valid) : "r"(0x23UL) : "cc");
    int present = (rights >> 15) & 1, code = (rights >> 11) & 1, big = (rights >> 22) & 1, wide = (rights >> 21) & 1;
    return valid && present && code && big && !wide ? 0 : 1;
}
C
if ! cc -O0 -o "$work/probe" "$work/probe.c" 2>"$work/cc.log"; then
    echo "runtime.sh: cannot build the processor probe: $(cat "$work/cc.log")" >&2
    exit 2
fi
if "$work/probe"; then echo wow64; else echo emulated; fi
