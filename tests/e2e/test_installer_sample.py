"""The sample driver-package installer (samples/installer/modem-package.nsi), built with makensis
and run silently as a packager ships it, with the programs of the session's build: the 32-bit
installer of the 32-bit programs in the i686 sessions (under WoW64 as on 64-bit Windows, or as on
32-bit Windows where the 32-bit programs run emulated), and its 64-bit build with the 64-bit
programs in the x86_64 sessions. Against the simulated modem driver scripted for a successful run
and for a problem verdict, it checks what the installer read and decided (its log and exit code),
where it installed, the program group Lumbrix made through Wine's shell, the registry view the
results land in and are read from, and that the uninstaller leaves nothing of it behind."""
import shutil
import struct
import subprocess
import sys
import unittest

from harness import HarnessError, session, session_arch
from harness.wine import REPO, i686_runtime, runs_on_64_bit_windows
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
INSTALLED = ["Lumbrix.dat", "Lumbrix.exe", "Orvanta.exe", "install.log", "orvanta-result.bin",
             "uninstall.exe"]

ARCH = session_arch()
TWO_VIEWS = runs_on_64_bit_windows(ARCH)
EMULATED = ARCH == "i686" and i686_runtime() == "emulated"
# The registry view of the installer and of the programs it installs, and the other one.
OWN = "32" if ARCH == "i686" else "64"
OTHER = "64" if OWN == "32" else "32"
# The views there are: on 32-bit Windows the programs' own is the only one.
VIEWS = (OWN, OTHER) if TWO_VIEWS else (OWN,)
# Where the 32-bit programs go on 64-bit Windows; everything else goes to Program Files.
PROGRAM_FILES = "C:\\Program Files (x86)" if ARCH == "i686" and TWO_VIEWS else "C:\\Program Files"
INSTALL_DIR = PROGRAM_FILES + "\\" + PRODUCT_DIR

# The installer waits for Lumbrix and for Orvanta's whole automatic run (about 9 s natively,
# 2.2 times as long emulated); the bound only keeps a hung run from lasting for ever.
INSTALL_TIMEOUT = 240
UNINSTALL_TIMEOUT = 120
MAKENSIS_TIMEOUT = 120

SUCCESSFUL = {"ScrollFlag": 0, "ScrollResult": 0, "MoveFlag": 0, "MoveResult": 0,
              "NothingFlag": 1, "NothingResult": 0, "Running": 1}
LOG_START = ["Installed in " + INSTALL_DIR,
             "Lumbrix ended with exit code 0",
             "Orvanta ended with exit code 0",
             "Running mark: 1, the graphics test has finished",
             "Scroll test: successful (verdict 0)"]
# name: (driver script, the values Orvanta records, the installer's log, its exit code)
CASES = {
    "successful": ({}, SUCCESSFUL, LOG_START + [
        "Move test: successful (verdict 0)",
        "Do-nothing test: skipped",
        "Result file: running mark 1",
        "Decision: the graphics adapter suits the modem (exit code 0)"], 0),
    "problem": ({"Verdict_101": 1}, dict(SUCCESSFUL, MoveResult=1), LOG_START + [
        "Move test: a problem with the graphic card (verdict 1)",
        "Do-nothing test: skipped",
        "Result file: running mark 1",
        "Decision: the graphics adapter has a problem (exit code 1)"], 1),
}


def build_installer(s):
    """makensis on the sample, for the session's programs and driver; the installer's path."""
    out = s.dir / "installer" / ("ExampleModem-%s.exe" % ARCH)
    out.parent.mkdir(exist_ok=True)
    out.unlink(missing_ok=True)
    cmd = ["makensis", "-V2", "-DARCH=" + ARCH, "-DDIST=" + str(s.dist_dir.resolve()),
           "-DDRIVER_NAME=" + s.modemsim.name, "-DOUT=" + str(out), str(SCRIPT)]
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

    @classmethod
    def setUpClass(cls):
        cls.installer = build_installer(session())

    def setUp(self):
        self.s = session()
        self.sim = self.s.modemsim
        self.sim.reset()
        self.install_dir = self.s.linux_path(INSTALL_DIR)
        self.addCleanup(self.remove_everything)

    def remove_everything(self):
        for view in VIEWS:
            self.s.reg_delete_key(VENDOR_KEY, view=view)
            self.s.reg_delete_key(UNINSTALL_KEY, view=view)
        shutil.rmtree(self.install_dir, ignore_errors=True)
        for folder in self.group_dirs():
            shutil.rmtree(folder, ignore_errors=True)
        self.s.close_windows_titled(GROUP)

    def group_dirs(self):
        return [programs_dir(self.s) / GROUP, common_programs_dir(self.s) / GROUP]

    def dwords(self, key, view):
        """{name: signed value} of a key's REG_DWORD values in `view`, or None without the key."""
        found = self.s.reg_query(key, view=view)
        if found is None:
            return None
        return {name: value.int32 for name, value in found.values.items() if value.type == "REG_DWORD"}

    def requests(self):
        names = {self.sim.CMD_START: "start", self.sim.CMD_STOP: "stop"}
        return [(names.get(r.command, hex(r.command or 0)), r.param2) for r in self.sim.log()]

    # ---- the run ----------------------------------------------------------------

    def install_check_and_uninstall(self, case):
        script, recorded, log, exit_code = CASES[case]
        # What version 1.0 of the package left, which the sample's Lumbrix.dat removes.
        self.s.reg_add(VENDOR_KEY + "\\Settings", "Version", "REG_SZ", "1.0", view=OWN)
        self.sim.script(**script)

        result = self.s.run(self.installer, ["/S"], timeout=INSTALL_TIMEOUT)
        self.assertTrue(self.install_dir.is_dir(), "nothing installed in %s" % INSTALL_DIR)
        # The installer's own account of what it read and decided, kept in the test's output.
        written = (self.install_dir / "install.log").read_text("cp1252")
        sys.stderr.write("\n%s installer, %s run: exit code %d, install.log:\n%s"
                         % (ARCH, case, result.returncode, written))
        self.assertEqual(written.splitlines(), log)
        self.assertEqual(result.returncode, exit_code)

        # What it installed where: the session's programs, byte for byte.
        self.assertEqual(sorted(p.name for p in self.install_dir.iterdir()), INSTALLED)
        for program in ("Orvanta.exe", "Lumbrix.exe"):
            self.assertEqual((self.install_dir / program).read_bytes(), self.s.exe(program).read_bytes(), program)

        # Orvanta ran against the driver and recorded in the installer's registry view only,
        # and in the result file.
        self.assertEqual(self.requests(), [("start", TEST_SCROLL), ("stop", TEST_SCROLL),
                                           ("start", TEST_MOVE), ("stop", TEST_MOVE)])
        self.assertEqual(self.dwords(VENDOR_KEY + KEY_SUFFIX, OWN), recorded)
        data = (self.install_dir / "orvanta-result.bin").read_bytes()
        self.assertEqual(struct.unpack("<7i", data), tuple(recorded[name] for name in ("Running",) + VALUE_NAMES[:6]))
        # Lumbrix's clean-up rule removed the old package's key, in the same view.
        self.assertIsNone(self.s.reg_query(VENDOR_KEY + "\\Settings", view=OWN))
        uninstall = self.s.reg_query(UNINSTALL_KEY, "UninstallString", view=OWN)
        self.assertEqual(uninstall.text if uninstall else None, '"%s\\uninstall.exe"' % INSTALL_DIR)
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
        self.assertEqual(shortcut_target(user_group / SHORTCUT).lower(), (INSTALL_DIR + "\\Orvanta.exe").lower())
        self.assertFalse(common_group.exists())
        if not EMULATED:
            assert_group_window_closed(self.s, GROUP)
        elif self.s.find_window(GROUP) is not None:
            sys.stderr.write("note: the group's window is still open after the run\n")

        self.uninstall()
        self.assertFalse(self.install_dir.exists(), sorted(p.name for p in self.install_dir.glob("*")))
        self.assertFalse(user_group.exists())
        for view in VIEWS:
            for key in (VENDOR_KEY, UNINSTALL_KEY):
                self.assertIsNone(self.s.reg_query(key, view=view), "%s in the %s-bit view" % (key, view))

    def uninstall(self):
        """Uninstalls silently as the uninstaller does when started from its folder: it copies
        itself to a temporary folder and runs the copy with _?=<installation folder>, which lets
        it delete itself. Made here, the copy is a process to wait for, with an exit code.
        The uninstaller takes the rest of its command line after _?= as the folder, unquoted;
        Wine quotes an argument that holds blanks, so the folder goes word by word, which Wine
        joins with single blanks."""
        copy = self.s.temp_dir() / "uninstall.exe"
        shutil.copy(self.install_dir / "uninstall.exe", copy)
        self.addCleanup(shutil.rmtree, copy.parent, True)
        result = self.s.run(copy, ["/S"] + ("_?=" + INSTALL_DIR).split(" "), timeout=UNINSTALL_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])

    # ---- cases --------------------------------------------------------------------

    def test_successful_run_installs_logs_each_verdict_exits_0_and_uninstalls_without_a_trace(self):
        self.install_check_and_uninstall("successful")

    def test_problem_verdict_is_read_from_the_installers_view_logged_and_made_exit_code_1(self):
        self.install_check_and_uninstall("problem")


if __name__ == "__main__":
    unittest.main()
