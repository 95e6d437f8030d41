#!/usr/bin/env python3
"""Runs a command with i386 programs sent to qemu's user-mode emulator, for it alone.

The emulator serves that command and its children only.

    private_binfmt.py QEMU COMMAND [ARG...]

The command runs in a user and a mount namespace of its own. Since Linux 6.7 each
user namespace can mount a binfmt_misc instance of its own; QEMU is registered
there for i386 ELF programs, so nothing is registered for the machine and the
registration ends with the namespace's last process. The namespace maps every
user and group id to itself, so files keep their owners and root stays root for
the files it makes (package installation included). Exits with the command's
status.
"""
import ctypes
import os
import signal
import sys

CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_REC = 0x4000
MS_PRIVATE = 1 << 18
BINFMT = "/proc/sys/fs/binfmt_misc"
# The i386 ELF executable and shared-object header, as qemu's own binfmt rules match it.
I386_MAGIC = b"\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00"
I386_MASK = b"\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff"
# Every id but the last (2^32 - 1, the kernel's "no id").
ID_MAP = b"0 0 4294967295\n"


def fail(message):
    sys.stderr.write("private_binfmt: %s\n" % message)
    os._exit(126)


def libc_call(libc, name, *args):
    if getattr(libc, name)(*args) != 0:
        fail("%s failed: %s" % (name, os.strerror(ctypes.get_errno())))


def child(libc, qemu, command, unshared_w, mapped_r):
    libc_call(libc, "unshare", CLONE_NEWUSER | CLONE_NEWNS)
    os.write(unshared_w, b"u")
    # The parent, still in the machine's namespace, writes the id maps.
    if os.read(mapped_r, 1) != b"m":
        fail("the id maps were not written")
    libc_call(libc, "mount", b"none", b"/", None, ctypes.c_ulong(MS_REC | MS_PRIVATE), None)
    libc_call(libc, "mount", b"binfmt_misc", BINFMT.encode(), b"binfmt_misc", ctypes.c_ulong(0), None)
    # F: the kernel opens the emulator now, so it also serves programs inside a chroot.
    rule = b":qemu-i386:M::" + I386_MAGIC + b":" + I386_MASK + b":" + qemu.encode() + b":F"
    try:
        with open(BINFMT + "/register", "wb") as register:
            register.write(rule)
    except OSError as e:
        fail("registering %s in the namespace's binfmt_misc failed: %s (Linux 6.7 or later is needed)"
             % (qemu, e))
    try:
        os.execvp(command[0], command)
    except OSError as e:
        fail("cannot run %s: %s" % (command[0], e))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    qemu, command = os.path.abspath(argv[1]), argv[2:]
    if not os.access(qemu, os.X_OK):
        sys.stderr.write("private_binfmt: %s is not an executable emulator\n" % qemu)
        return 127
    libc = ctypes.CDLL(None, use_errno=True)
    libc.mount.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulong, ctypes.c_void_p]
    unshared_r, unshared_w = os.pipe()
    mapped_r, mapped_w = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(unshared_r)
        os.close(mapped_w)
        child(libc, qemu, command, unshared_w, mapped_r)
    os.close(unshared_w)
    os.close(mapped_r)
    if os.read(unshared_r, 1) != b"u":
        _, status = os.waitpid(pid, 0)
        return os.waitstatus_to_exitcode(status) or 126
    for name in ("uid_map", "gid_map"):
        with open("/proc/%d/%s" % (pid, name), "wb") as f:
            f.write(ID_MAP)
    os.write(mapped_w, b"m")
    # A stop or an interrupt meant for the command reaches it.
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, lambda s, _frame: os.kill(pid, s))
    while True:
        try:
            _, status = os.waitpid(pid, 0)
            break
        except InterruptedError:
            continue
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
