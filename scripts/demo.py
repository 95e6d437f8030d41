#!/usr/bin/env python3
"""The main job on its defaults, as the modem's installer would run it:

1. Orvanta's automatic run against the simulated modem driver, with the result
   written to the registry and to a result file, decoded in words;
2. Lumbrix beside samples/Lumbrix.dat: the program group through Wine's own
   Program Manager DDE server, its window closed, the clean-up rules applied.

Everything runs in a private Wine prefix on a private X display that this
script makes and ends (build/demo-session, or build/demo-session-i686); the
prefix is deleted at the end (a second run makes a new one), and what is worth
keeping is copied to build/demo (build/demo-i686): the result file, its JUnit
report and a picture of Orvanta's window. The closing lines say where.
With ARCH=i686 in the environment (make demo ARCH=i686) the 32-bit programs,
the ones users install, run on the Wine of scripts/i686/: as on 64-bit Windows
under WoW64, or emulated where the processor runs 64-bit user code only.
"""
import configparser
import os
import shutil
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
ARCH = os.environ.get("ARCH") or "x86_64"
os.environ["E2E_ARCH"] = ARCH
os.environ.setdefault("E2E_SESSION_DIR",
                      str(REPO / "build" / ("demo-session" if ARCH == "x86_64" else "demo-session-" + ARCH)))
from harness import session  # noqa: E402
from harness.lifecycle import start_session, stop_session  # noqa: E402

OUT_DIR = REPO / "build" / ("demo" if ARCH == "x86_64" else "demo-" + ARCH)
RESULT_KEY = r"HKEY_CURRENT_USER\Software\OrvantaDemo"
TEST_NAMES = {100: "scroll test", 101: "move test", 102: "do-nothing test"}
COMMANDS = {0xF0000003: "start", 0xF0000004: "stop"}


def say(text=""):
    print(text, flush=True)


def on_linux(path):
    """Where a file is, as this machine's shell names it."""
    path = Path(path)
    return path.relative_to(REPO) if path.is_relative_to(REPO) else path


def read_back(s, args):
    """The outcome as the modem's installer reads it: orvanta-result, and its exit status."""
    result = s.run(s.exe("orvanta-result.exe"), args, timeout=60)
    for line in (result.stdout + result.stderr).splitlines():
        say("  " + line.rstrip("\r"))
    say("  (exit status %d)" % result.returncode)


def orvanta_run(s):
    say("== Orvanta: automatic graphics test against the simulated modem driver ==")
    s.modemsim.reset()
    result_file = s.drive_c / "orvanta-result.bin"
    result_file.write_bytes(b"")  # the result file must exist: Orvanta never creates it
    s.reg_delete_key(RESULT_KEY)
    args = ["/A", "/R", RESULT_KEY, "/F", s.c_path(result_file), s.modemsim.name]
    say("Running: Orvanta.exe " + " ".join(args))
    began = time.monotonic()
    proc = s.start(s.exe("Orvanta.exe"), args)
    # A picture of the window while the scroll test has it under load.
    s.modemsim.wait_for_requests(1, timeout=30)
    time.sleep(3.0)
    picture = s.screenshot(OUT_DIR / "orvanta-under-load.png")
    code = proc.wait(timeout=120)
    say("Orvanta ended by itself with exit status %d after %.1f s." % (code, time.monotonic() - began))
    say("A picture of the window under load: %s" % on_linux(picture))

    say("\nWhat the modem driver received:")
    requests = s.modemsim.log()
    first = requests[0].time if requests else 0
    for r in requests:
        say("  +%6.2f s  %-5s %s" % ((r.time - first) / 1000.0, COMMANDS.get(r.command, hex(r.command)),
                                    TEST_NAMES.get(r.param2, "test %d" % r.param2)))

    say("\nWhat the reading program finds in the registry (orvanta-result --registry %s):" % RESULT_KEY)
    read_back(s, ["--registry", RESULT_KEY])
    junit = s.drive_c / "orvanta-result.xml"
    say("\nWhat it finds in the result file %s (%d bytes; orvanta-result --file, with --junit %s):"
        % (s.c_path(result_file), len(result_file.read_bytes()), s.c_path(junit)))
    read_back(s, ["--file", s.c_path(result_file), "--junit", s.c_path(junit)])
    # The prefix goes at the end: the files worth keeping are copied out of it.
    kept = []
    for made in (result_file, junit):
        if made.is_file():
            kept.append((s.c_path(made), shutil.copy(made, OUT_DIR / made.name)))
    return code, kept


def lumbrix_run(s):
    say("\n== Lumbrix: program group and registry clean-up from Lumbrix.dat ==")
    sample = REPO / "samples" / "Lumbrix.dat"
    config = configparser.ConfigParser(interpolation=None, strict=False, comment_prefixes=(";",))
    config.optionxform = str
    config.read(sample, encoding="latin-1")
    group = config.get("Program Group", "FoldName", fallback="NULL")
    folder = s.temp_dir()
    shutil.copy(s.exe("Lumbrix.exe"), folder / "Lumbrix.exe")
    shutil.copy(sample, folder / "Lumbrix.dat")

    # What the sample's clean-up rules look for, made here so that there is
    # something to delete (and something that must stay).
    base = r"HKEY_CURRENT_USER\Software\LumbrixDemo"
    s.reg_delete_key(base)
    s.reg_add(base + r"\OldVersion", "InstallDir", "REG_SZ", r"C:\old")
    for name, data in (("Version", "1.0"), ("TempPath", r"C:\temp"), ("LastRun", "yesterday"),
                       ("Language", "en")):
        s.reg_add(base + r"\Settings", name, "REG_SZ", data)
    say("Before: %s has subkeys %s; Settings holds %s" % (
        base, sorted(s.reg_query(base).subkeys), sorted(s.reg_query(base + r"\Settings").values)))

    say("Running: Lumbrix.exe beside %s, group %r" % (s.c_path(folder / "Lumbrix.dat"), group))
    result = s.run(folder / "Lumbrix.exe", [], cwd=folder, timeout=60)
    say("Lumbrix ended with exit status %d." % result.returncode)

    matches = list(s.drive_c.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/" + group))
    if matches:
        say("The shell made the group folder %s with:" % matches[0].relative_to(s.drive_c))
        for link in sorted(matches[0].glob("*.lnk")):
            say("  shortcut %s" % link.name)
    else:
        say("No group folder %r was made." % group)
    # The shell handles the close request on its own time, once it has finished
    # opening the folder: give it a few seconds before saying what it did.
    deadline = time.monotonic() + 6.0
    while True:
        still_open = [w for w in s.windows() if w["title"] == group]
        if not still_open or time.monotonic() > deadline:
            break
        time.sleep(0.25)
    display = config.get("FoldItem", "DisplayFolder", fallback="1").strip()
    say("The group's window is %s (DisplayFolder = %s)." % ("open" if still_open else "closed", display))
    s.close_windows_titled(group)

    after = s.reg_query(base)
    settings = s.reg_query(base + r"\Settings")
    say("After:  %s has subkeys %s; Settings holds %s" % (
        base, sorted(after.subkeys) if after else None, sorted(settings.values) if settings else None))
    s.reg_delete_key(base)
    return result.returncode


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    say("Setting up a private X display, a Wine prefix and the simulated modem driver (%s programs)..."
        % ARCH)
    start_session()
    try:
        s = session()
        code, kept = orvanta_run(s)
        codes = [code]
        if (s.dist_dir / "Lumbrix.exe").is_file():
            codes.append(lumbrix_run(s))
        logs = s.dir / "logs"
    finally:
        stop_session(quiet=True, discard_prefix=True)
    say("\nDemo finished; the private display is closed and the prefix deleted. What it leaves:")
    for windows_path, linux_path in kept:
        say("  %-34s %s" % (on_linux(linux_path), "(%s in the prefix)" % windows_path))
    say("  %-34s (the picture above)" % on_linux(OUT_DIR / "orvanta-under-load.png"))
    say("  %-34s (Wine's and Xvfb's logs)" % on_linux(logs))
    say("A second run replaces them.")
    return 0 if all(c == 0 for c in codes) else 1


if __name__ == "__main__":
    sys.exit(main())
