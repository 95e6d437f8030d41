"""The sample driver-package installer (samples/installer/modem-package.nsi), built with makensis and
run silently as a packager ships it, with the programs of the session's build: the 32-bit installer
of the 32-bit programs in the i686 sessions (under WoW64 as on 64-bit Windows, or as on 32-bit
Windows where the 32-bit programs run emulated), and its 64-bit build with the 64-bit programs in
the x86_64 sessions. Against the simulated modem driver scripted for a successful run, a problem
verdict, a verdict it cannot tell and a refused start, and with no driver there, it checks what the
installer read and decided (its log and exit code), where it installed, the program group Lumbrix
made through Wine's shell, the registry view the results land in and are read from, and that the
uninstaller leaves nothing of it behind and nothing else gone: what the vendor keeps beside it
under the vendor's key stays; that the record of what Lumbrix's clean-up deleted stays too and `reg
import` of it restores what went; that its exit codes are its own, apart from NSIS's 1 and 2, and
its silent uninstall (Add/Remove Programs' QuietUninstallString) ends only once its work is done.
And that the installer refuses, before it writes anything, a folder where someone other than an
administrator could plant a program, a DLL or Lumbrix.dat, and a folder that Lumbrix could not hand
to the shell whole as the group item's program."""
import shutil
import struct
import subprocess
import sys
import unittest

from harness import HarnessError, HarnessTimeout, session, session_arch
from harness.wine import REPO, runs_at_machine_speed, runs_on_64_bit_windows
from orvanta_e2e import KEY_SUFFIX, TEST_MOVE, TEST_SCROLL, VALUE_NAMES
from progman_e2e import (assert_group_window_closed, common_programs_dir, programs_dir,
                         shortcut_target)

SCRIPT = REPO / "samples" / "installer" / "modem-package.nsi"
# The script's names (its !defines).
PRODUCT_DIR = "Example Modem"
GROUP = "Example Modem"
SHORTCUT = "Graphics adapter test.lnk"
VENDOR_KEY = "HKEY_LOCAL_MACHINE\\Software\\ExampleModem"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ExampleModem"
RECORD = "Lumbrix clean-up.reg"
INSTALLED = sorted(["Lumbrix.dat", "Lumbrix.exe", "Orvanta.exe", "install.log", "orvanta-result.bin",
                    "uninstall.exe", "lumbrix-check.exe", RECORD])
# What uninstalling leaves: the account and the record, and the uninstaller itself, which runs
# in place (_?=) and goes at the next restart.
KEPT = sorted(["install.log", RECORD, "uninstall.exe"])
VERSION = (REPO / "VERSION").read_text().strip()

ARCH = session_arch()
TWO_VIEWS = runs_on_64_bit_windows(ARCH)
AT_MACHINE_SPEED = runs_at_machine_speed(ARCH)
# The registry view of the installer and of the programs it installs, and the other one.
OWN = "32" if ARCH == "i686" else "64"
OTHER = "64" if OWN == "32" else "32"
# The views there are: on 32-bit Windows the programs' own is the only one.
VIEWS = (OWN, OTHER) if TWO_VIEWS else (OWN,)
# Where the 32-bit programs go on 64-bit Windows; everything else goes to Program Files.
PROGRAM_FILES = "C:\\Program Files (x86)" if ARCH == "i686" and TWO_VIEWS else "C:\\Program Files"
INSTALL_DIR = PROGRAM_FILES + "\\" + PRODUCT_DIR
# The longest folder the installer takes: the group's item, '"<folder>\Orvanta.exe",Graphics
# adapter test', must fit Lumbrix's 255-character AddItem command, "[AddItem(" item ")]".
LONGEST_DIR_CHARS = 255 - len("[AddItem(\"\\Orvanta.exe\",Graphics adapter test)]")
LONGEST_DIR = PROGRAM_FILES + "\\" + "x" * (LONGEST_DIR_CHARS - len(PROGRAM_FILES) - 1)

# What the vendor keeps beside this package under its key (key, value, text): a product of its
# own, a value of the vendor's key, and a value beside Orvanta's results.
SIBLINGS = [(VENDOR_KEY + "\\Other Product", "Version", "2.0"),
            (VENDOR_KEY, "Support", "https://support.example"),
            (VENDOR_KEY + KEY_SUFFIX, "LastShown", "2026-12-31")]

# The installer waits for Lumbrix and for Orvanta's whole automatic run (about 9 s natively,
# 2.2 times as long emulated); the bound only keeps a hung run from lasting for ever.
INSTALL_TIMEOUT = 240
UNINSTALL_TIMEOUT = 120
MAKENSIS_TIMEOUT = 120

SUCCESSFUL = {"ScrollFlag": 0, "ScrollResult": 0, "MoveFlag": 0, "MoveResult": 0,
              "NothingFlag": 1, "NothingResult": 0, "Running": 1}
LOG_START = ["What the clean-up deletes is recorded in %(dir)s\\" + RECORD,
             "Lumbrix ended with exit code 0",
             "Orvanta ended with exit code 0",
             "Running mark: 1, the graphics test has finished",
             "Scroll test: successful (verdict 0)"]
ALL_REQUESTS = [("start", TEST_SCROLL), ("stop", TEST_SCROLL), ("start", TEST_MOVE), ("stop", TEST_MOVE)]
# A device name no driver of the session has: the installer of a driver that is missing.
NO_SUCH_DRIVER = "no-such-modem"
# name: (driver script, the values Orvanta records, the installer's log after its first line,
# its exit code, the installation folder (None: the default, no /D=), whether the vendor's key
# holds SIBLINGS, the requests the driver receives, the driver's name in the installer (None:
# the session's))
CASES = {
    "successful": ({}, SUCCESSFUL, LOG_START + [
        "Move test: successful (verdict 0)",
        "Do-nothing test: skipped",
        "Result file: running mark 1",
        "Decision: the graphics adapter suits the modem (exit code 0)"], 0, None, False, ALL_REQUESTS, None),
    "problem": ({"Verdict_101": 1}, dict(SUCCESSFUL, MoveResult=1), LOG_START + [
        "Move test: a problem with the graphic card (verdict 1)",
        "Do-nothing test: skipped",
        "Result file: running mark 1",
        "Decision: the graphics adapter has a problem (exit code 11)"], 11, LONGEST_DIR, True, ALL_REQUESTS, None),
    "cannot tell": ({"Verdict_101": 3}, dict(SUCCESSFUL, MoveResult=3), LOG_START + [
        "Move test: cannot tell whether the graphic card caused a problem (verdict 3)",
        "Do-nothing test: skipped",
        "Result file: running mark 1",
        "Decision: the driver could not tell whether the graphics adapter suits the modem (exit code 13)"],
        13, None, False, ALL_REQUESTS, None),
    "driver refused": ({"Status_Start_101": 5}, dict(SUCCESSFUL, MoveFlag=-2), LOG_START + [
        "Move test: the driver refused to start the test (flag -2)",
        "Do-nothing test: skipped",
        "Result file: running mark 1",
        "Decision: the driver refused to start the graphics test (exit code 15)"],
        15, None, False, ALL_REQUESTS[:3], None),
    "no driver": ({}, dict(ScrollFlag=-1, ScrollResult=0, MoveFlag=-1, MoveResult=0, NothingFlag=-1,
                           NothingResult=0, Running=1), LOG_START[:3] + [
        "Running mark: 1, the graphics test has finished",
        "Scroll test: no driver was found (flag -1)",
        "Move test: no driver was found (flag -1)",
        "Do-nothing test: no driver was found (flag -1)",
        "Result file: running mark 1",
        "Decision: no driver was found, so the graphics adapter was not tested (exit code 14)"],
        14, None, False, [], NO_SUCH_DRIVER),
}

# The exit code of a refused folder, and why the installer says it refuses.
REFUSED_EXIT_CODE = 20
OUTSIDE = (" cannot be the installation folder. Setup runs the programs it installs with "
           "administrator rights, so they must come from a folder that only administrators can "
           "change: choose a folder inside %s, named by its full path." % PROGRAM_FILES)
IN_ITEM = (" cannot be the installation folder: its path holds \"%s\", and the program group's "
           "item names the program by that path. Choose a folder whose path holds no comma and "
           "no square bracket.")
CODE_PAGE = (" cannot be the installation folder: the programs take their paths in the system's "
             "code page, and this one has characters that the code page cannot write or is too "
             "long for the program group's item. Choose a shorter folder, with characters of the "
             "system's language.")
# (folder given with /D=, the message after the folder's name)
REFUSED = [
    ("C:\\users\\Public\\" + PRODUCT_DIR, OUTSIDE),                    # any user can make it
    (PROGRAM_FILES + "\\..\\users\\Public\\" + PRODUCT_DIR, OUTSIDE),  # leaves Program Files
    (PROGRAM_FILES, OUTSIDE),                                          # not a folder of its own
    (PROGRAM_FILES + " Old\\" + PRODUCT_DIR, OUTSIDE),                 # only its name's start
    (PROGRAM_FILES + "\\Example, Modem", IN_ITEM % ","),               # Lumbrix splits there
    (PROGRAM_FILES + "\\Example [Modem]", IN_ITEM % "["),              # Lumbrix sends no such item
    (PROGRAM_FILES + "\\Example Modem]", IN_ITEM % "]"),
    (PROGRAM_FILES + "\\Модем", CODE_PAGE),                            # not in code page 1252
    (LONGEST_DIR + "x", CODE_PAGE),                                    # one character too many
]
# The title of the installer's message boxes, and the caption of its directory page.
SETUP_TITLE = "Example Modem Setup"
DIRECTORY_PAGE_TITLE = SETUP_TITLE + ": Installation Folder"
IDOK, IDCANCEL = 1, 2
ID_INSTALL_BUTTON, ID_FOLDER_EDIT = 1, 1019


def folder_args(folder):
    """/D=<folder>, last and unquoted as the installer takes it: Wine quotes an argument that
    holds blanks, so the folder goes word by word, which Wine joins with single blanks."""
    return ("/D=" + folder).split(" ")


def ansi(text):
    """`text` as a program of the ANSI code page (1252 here) reads it: '?' for what it lacks."""
    return text.encode("cp1252", "replace").decode("cp1252")


def build_installer(s, driver_name=None):
    """makensis on the sample, for the session's programs and driver (or the driver named
    `driver_name`); the installer's path."""
    out = s.dir / "installer" / ("-".join(filter(None, ["ExampleModem", ARCH, driver_name])) + ".exe")
    out.parent.mkdir(exist_ok=True)
    out.unlink(missing_ok=True)
    cmd = ["makensis", "-V2", "-DARCH=" + ARCH, "-DDIST=" + str(s.dist_dir.resolve()),
           "-DDRIVER_NAME=" + (driver_name or s.modemsim.name), "-DOUT=" + str(out), str(SCRIPT)]
    try:
        result = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=MAKENSIS_TIMEOUT)
    except FileNotFoundError:
        raise HarnessError("makensis not found: scripts/install-deps.sh installs Debian's nsis")
    if result.returncode != 0 or not out.is_file():
        raise HarnessError("%s failed (%d): %s" % (" ".join(cmd), result.returncode, result.stdout + result.stderr))
    return out


class InstallerSampleTest(unittest.TestCase):
    installer = None
    installers = {}

    @classmethod
    def setUpClass(cls):
        cls.installer = build_installer(session())
        cls.installers = {None: cls.installer, NO_SUCH_DRIVER: build_installer(session(), NO_SUCH_DRIVER)}

    def setUp(self):
        self.s = session()
        self.sim = self.s.modemsim
        self.sim.reset()
        self.addCleanup(self.remove_everything)

    def remove_everything(self):
        for view in VIEWS:
            self.s.reg_delete_key(VENDOR_KEY, view=view)
            self.s.reg_delete_key(UNINSTALL_KEY, view=view)
        for folder in [INSTALL_DIR, LONGEST_DIR] + [folder for folder, _ in REFUSED]:
            shutil.rmtree(self.s.linux_path(folder), ignore_errors=True)
        for folder in self.group_dirs():
            shutil.rmtree(folder, ignore_errors=True)
        self.s.close_windows_titled(GROUP)
        for title in (SETUP_TITLE, DIRECTORY_PAGE_TITLE):
            self.s.close_windows_titled(title)

    def group_dirs(self):
        return [programs_dir(self.s) / GROUP, common_programs_dir(self.s) / GROUP]


    # ---- the run ----------------------------------------------------------------

    def install_check_and_uninstall(self, case):
        script, recorded, log, exit_code, folder, siblings, requests, driver_name = CASES[case]
        install_dir = folder or INSTALL_DIR
        linux_dir = self.s.linux_path(install_dir)
        # What version 1.0 of the package left, which the sample's Lumbrix.dat removes, and
        # what the vendor keeps beside the package.
        self.s.reg_add(VENDOR_KEY + "\\Settings", "Version", "REG_SZ", "1.0", view=OWN)
        self.s.reg_add(VENDOR_KEY + "\\Settings", "Ports", "REG_MULTI_SZ", ["COM1", "COM2"], view=OWN)
        settings = self.s.reg_query(VENDOR_KEY + "\\Settings", view=OWN)
        for key, value, text in SIBLINGS if siblings else []:
            self.s.reg_add(key, value, "REG_SZ", text, view=OWN)
        self.sim.script(**script)

        args = ["/S"] + (folder_args(folder) if folder else [])
        result = self.s.run(self.installers[driver_name], args, timeout=INSTALL_TIMEOUT)
        self.assertTrue(linux_dir.is_dir(), "nothing installed in %s" % install_dir)
        # The installer's own account of what it read and decided, kept in the test's output.
        written = (linux_dir / "install.log").read_text("cp1252")
        sys.stderr.write("\n%s installer, %s run: exit code %d, install.log:\n%s"
                         % (ARCH, case, result.returncode, written))
        self.assertEqual(written.splitlines(), ["Installed in " + install_dir] + [
            line % {"dir": install_dir} if "%(dir)s" in line else line for line in log])
        self.assertEqual(result.returncode, exit_code)

        # What it installed where: the session's programs, byte for byte.
        self.assertEqual(sorted(p.name for p in linux_dir.iterdir()), INSTALLED)
        for program in ("Orvanta.exe", "Lumbrix.exe"):
            self.assertEqual((linux_dir / program).read_bytes(), self.s.exe(program).read_bytes(), program)

        # Orvanta ran against the driver and recorded in the installer's registry view only,
        # and in the result file.
        self.assertEqual(self.sim.requests(), requests)
        self.assertEqual(self.s.reg_dwords(VENDOR_KEY + KEY_SUFFIX, OWN), recorded)
        data = (linux_dir / "orvanta-result.bin").read_bytes()
        self.assertEqual(struct.unpack("<7i", data), tuple(recorded[name] for name in ("Running",) + VALUE_NAMES[:6]))
        # Lumbrix's clean-up rule removed the old package's key, in the same view.
        self.assertIsNone(self.s.reg_query(VENDOR_KEY + "\\Settings", view=OWN))
        # The record of what it deleted: that key, whole, in regedit's format.
        record = (linux_dir / RECORD).read_bytes().decode("utf-16")
        self.assertEqual(record, "Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\ExampleModem\\Settings]\r\n"
                                 "\"Ports\"=hex(7):43,00,4f,00,4d,00,31,00,00,00,43,00,4f,00,4d,00,32,00,00,00,00,00\r\n"
                                 "\"Version\"=\"1.0\"\r\n")
        for value, expected in (("UninstallString", '"%s\\uninstall.exe"' % install_dir),
                                ("QuietUninstallString", '"%s\\uninstall.exe" /S _?=%s' % (install_dir, install_dir)),
                                ("InstallLocation", install_dir), ("DisplayVersion", VERSION),
                                ("Publisher", "Example Vendor")):
            found = self.s.reg_query(UNINSTALL_KEY, value, view=OWN)
            self.assertEqual(found.text if found else None, expected, value)
        self.assertEqual(self.s.reg_query(UNINSTALL_KEY, "NoModify", view=OWN).dword, 1)
        if TWO_VIEWS:
            for key in (VENDOR_KEY, UNINSTALL_KEY):
                self.assertIsNone(self.s.reg_query(key, view=OTHER), "%s in the %s-bit view" % (key, OTHER))

        # The program group Lumbrix made through the shell, its window closed again. Emulated,
        # on a busy machine, the window of the first group of a fresh session has stayed open
        # (Lumbrix waits up to 10 s for the shell to open it; test_lumbrix_setup's first group
        # there did the same), so the closing is checked where the programs run at the
        # machine's speed; emulated, an open window is noted and the clean-up closes it.
        user_group, common_group = self.group_dirs()
        self.assertEqual(sorted(p.name for p in user_group.iterdir()), [SHORTCUT])
        self.assertEqual(shortcut_target(user_group / SHORTCUT).lower(), (install_dir + "\\Orvanta.exe").lower())
        self.assertFalse(common_group.exists())
        if AT_MACHINE_SPEED:
            assert_group_window_closed(self.s, GROUP)
        elif self.s.find_window(GROUP) is not None:
            sys.stderr.write("note: the group's window is still open after the run\n")

        self.uninstall_quietly(install_dir)
        self.assertEqual(sorted(p.name for p in linux_dir.iterdir()), KEPT)
        self.assertFalse(user_group.exists())
        for view in VIEWS:
            self.assertIsNone(self.s.reg_query(UNINSTALL_KEY, view=view), "%s in the %s-bit view" % (UNINSTALL_KEY, view))
        # Of the vendor's key exactly what the vendor kept beside the package stays: the
        # key goes only where it held nothing else.
        self.assertEqual(self.registry_below(VENDOR_KEY, OWN), self.registry_of(SIBLINGS if siblings else []))
        if TWO_VIEWS:
            self.assertIsNone(self.s.reg_query(VENDOR_KEY, view=OTHER))
        # The record restores what the clean-up deleted, types and data, as a support engineer
        # would: reg import in the package's registry view.
        restore = self.s.run("reg", ["import", install_dir + "\\" + RECORD] + (["/reg:" + OWN] if TWO_VIEWS else []),
                             timeout=60)
        self.assertEqual(restore.returncode, 0, restore.stderr)
        self.assertEqual(self.s.reg_query(VENDOR_KEY + "\\Settings", view=OWN), settings)

    def registry_below(self, key, view):
        """{key: {value: text}} of `key` and every key below it in `view`; {} without it."""
        found = self.s.reg_query(key, view=view)
        if found is None:
            return {}
        tree = {key: {name: value.text for name, value in found.values.items()}}
        for subkey in found.subkeys:
            tree.update(self.registry_below(key + "\\" + subkey, view))
        return tree

    @staticmethod
    def registry_of(entries):
        """The tree registry_below reads where exactly `entries` (key, value, text) exist."""
        tree = {}
        for key, value, text in entries:
            parts = key.split("\\")
            for depth in range(len(VENDOR_KEY.split("\\")), len(parts) + 1):
                tree.setdefault("\\".join(parts[:depth]), {})
            tree[key][value] = text
        return tree

    def uninstall_quietly(self, install_dir):
        """Uninstalls with Add/Remove Programs' QuietUninstallString, as a fleet tool does, and
        checks that it ended only once its work was done: the programs are gone when it returns.
        The uninstaller takes the rest of its command line after _?= as the folder, unquoted;
        Wine quotes an argument that holds blanks, so the folder goes word by word, which Wine
        joins with single blanks."""
        command = self.s.reg_query(UNINSTALL_KEY, "QuietUninstallString", view=OWN).text
        program, _, args = command[1:].partition('" ')
        # By its Windows path, as Add/Remove Programs runs it (its Linux path, which Wine turns
        # into a Z: path, would exceed MAX_PATH in the longest folder).
        result = self.s.run(program, args.split(" "), timeout=UNINSTALL_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertFalse((self.s.linux_path(install_dir) / "Orvanta.exe").exists(), "returned before its work")

    def assert_nothing_installed(self, folder):
        self.assertFalse(self.s.linux_path(folder).exists(), "%s was made" % folder)
        for view in VIEWS:
            for key in (VENDOR_KEY, UNINSTALL_KEY):
                self.assertIsNone(self.s.reg_query(key, view=view), "%s in the %s-bit view" % (key, view))
        for group in self.group_dirs():
            self.assertFalse(group.exists(), group)
        self.assertEqual(self.sim.requests(), [], "Orvanta ran")

    def message_box_text(self, box):
        """The text of a message box: its static control (id 65535) that holds text."""
        for line in self.s.wintool("children", box).splitlines():
            fields = line.split("\t", 4)
            if len(fields) == 5 and fields[3] == "Static" and int(fields[1]) == 0xFFFF and fields[4]:
                return fields[4]
        self.fail("no text in the message box")

    def child(self, window, control_id):
        for line in self.s.wintool("children", window).splitlines():
            fields = line.split("\t", 4)
            if int(fields[1]) == control_id:
                return fields[0]
        self.fail("no control %d" % control_id)

    # ---- cases --------------------------------------------------------------------

    def test_successful_run_installs_logs_each_verdict_exits_0_and_uninstalls_without_a_trace(self):
        self.install_check_and_uninstall("successful")

    def test_problem_verdict_is_read_from_the_installers_view_logged_and_made_exit_code_1(self):
        # In the longest folder the group's item takes, beside what the vendor keeps in its key.
        self.install_check_and_uninstall("problem")

    def test_a_driver_that_cannot_tell_is_logged_and_made_exit_code_13(self):
        self.install_check_and_uninstall("cannot tell")

    def test_a_driver_refusing_the_test_is_logged_and_made_exit_code_15(self):
        self.install_check_and_uninstall("driver refused")

    def test_no_driver_is_logged_and_made_exit_code_14(self):
        self.install_check_and_uninstall("no driver")

    def test_folder_a_user_could_write_or_lumbrix_could_not_pass_whole_is_refused_before_anything_is_written(self):
        for folder, reason in REFUSED:
            with self.subTest(folder=folder):
                try:
                    self.check_refused(folder, reason)
                except BaseException:
                    self.remove_everything()    # the next folder starts from nothing again
                    self.sim.reset()
                    raise

    def check_refused(self, folder, reason):
        # Silent: exit code 20 and nothing written.
        result = self.s.run(self.installer, ["/S"] + folder_args(folder), timeout=INSTALL_TIMEOUT)
        self.assertEqual(result.returncode, REFUSED_EXIT_CODE)
        self.assert_nothing_installed(folder)
        # With its window: the message says why, and OK ends it the same way.
        proc = self.s.start(self.installer, folder_args(folder))
        try:
            box = self.s.find_window(SETUP_TITLE, cls="#32770", wait_ms=30000)
            self.assertIsNotNone(box, "no message box")
            self.assertEqual(self.message_box_text(box), ansi(folder) + reason)
            self.s.wintool("click", box, str(IDOK))
            self.assertEqual(proc.wait(UNINSTALL_TIMEOUT), REFUSED_EXIT_CODE)
        finally:
            proc.kill()
        self.assert_nothing_installed(folder)

    def test_directory_page_takes_only_a_folder_the_installer_may_use(self):
        proc = self.s.start(self.installer)
        try:
            page = self.s.find_window(DIRECTORY_PAGE_TITLE, wait_ms=30000)
            self.assertIsNotNone(page, "no directory page")
            inner = [line.split("\t")[0] for line in self.s.wintool("children", page).splitlines()
                     if line.split("\t")[3] == "#32770"][0]
            install = self.child(page, ID_INSTALL_BUTTON)
            self.assertEqual(self.s.wintool("item", inner, str(ID_FOLDER_EDIT)), INSTALL_DIR)
            # Each folder typed in; the page answers each change at once.
            for folder, accepted in [(INSTALL_DIR, True)] + [(f, False) for f, _ in REFUSED if ansi(f) == f] \
                    + [(LONGEST_DIR, True)]:
                with self.subTest(folder=folder):
                    self.s.wintool("settext", inner, str(ID_FOLDER_EDIT), folder)
                    state = "1" if accepted else "0"
                    try:
                        self.s.wait_until(lambda: self.s.wintool("enabled", install) == state, timeout=10,
                                          what="the Install button's state")
                    except HarnessTimeout:
                        self.fail("the Install button is %s" % ("off" if accepted else "on"))
            self.s.wintool("click", page, str(IDCANCEL))
            proc.wait(UNINSTALL_TIMEOUT)
        finally:
            proc.kill()
        self.assert_nothing_installed(INSTALL_DIR)


if __name__ == "__main__":
    unittest.main()
