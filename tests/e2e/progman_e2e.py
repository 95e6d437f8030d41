"""What the end-to-end tests read of the program groups that Wine's shell makes over Program
Manager DDE: the Programs folders of the Start Menu, a shortcut's target, and the group's
window, which the shell opens some time after the group is made."""
import struct
import time

from harness.lifecycle import slower

# How long a group window that was asked to close may take to go away.
CLOSE_WITHIN_MS = 8000
# How long after the group was made the shell may still open its window.
LATE_WINDOW_MS = 3000


def programs_dir(s):
    """The Programs folder of the session user's Start Menu, where Wine's shell makes groups."""
    found = [p for p in (s.drive_c / "users").glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
             if p.parts[-7].lower() != "public"]
    if len(found) != 1:
        raise AssertionError("expected one user's Programs folder, found %s" % found)
    return found[0]


def common_programs_dir(s):
    """The Programs folder of the Start Menu of all users."""
    return s.drive_c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs"


def shortcut_target(path):
    """The target of a shell link file: the local base path of its LinkInfo block."""
    data = path.read_bytes()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise AssertionError("%s is not a shell link" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if not flags & 0x2:  # HasLinkInfo
        return None
    _size, _header, info_flags, _volume, local = struct.unpack_from("<IIIII", data, pos)
    if not info_flags & 0x1:  # VolumeIDAndLocalBasePath
        return None
    end = data.index(b"\0", pos + local)
    return data[pos + local:end].decode("cp1252")


def assert_group_window_closed(s, title):
    """No window titled `title` stays: one that shows up (the shell opens it asynchronously,
    possibly after the program that made the group has ended) must go away again, as the
    explorer process handles the close request once it has opened the folder (2 to 3 s)."""
    # Each look at the window starts a program, which takes seconds on a slow runtime.
    deadline = time.monotonic() + CLOSE_WITHIN_MS * slower(s.arch) / 1000.0
    while True:
        hwnd = s.find_window(title, wait_ms=LATE_WINDOW_MS)
        if hwnd is None:
            return
        left = int(max(0.0, deadline - time.monotonic()) * 1000)
        gone = s.wintool_run("wait-gone", hwnd, str(left), timeout=60)
        if gone.returncode != 0:
            raise AssertionError("the window of the group %r was not closed: %s" % (title, gone.stderr))
