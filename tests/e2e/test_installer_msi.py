"""The sample MSI package (samples/installer-msi/), built with wixl and msibuild and installed
silently with Wine's msiexec (`msiexec /i x.msi /qn /l*v log`) as a fleet tool installs it: the
32-bit package of the 32-bit programs in the i686 sessions, the 64-bit one in the x86_64 sessions.
Against the simulated modem driver scripted for a successful run and for a problem verdict, it
checks msiexec's exit code, the decision the package wrote into the verbose log, the files and
their bytes, the registry values in the package's own view, the program group Lumbrix made, and
that after uninstalling (or after a failed installation's rollback) nothing of the package is
left while a sibling key of the vendor's is untouched."""
import shutil
import subprocess
import sys
import unittest

from harness import HarnessError, session, session_arch
from harness.wine import REPO, runs_on_64_bit_windows
from orvanta_e2e import KEY_SUFFIX, TEST_MOVE, TEST_SCROLL
from progman_e2e import common_programs_dir, programs_dir, shortcut_target

BUILD = REPO / "samples" / "installer-msi" / "build-msi.sh"
SHIPPED_DAT = REPO / "samples" / "installer-msi" / "Lumbrix.dat"
DECISION_DLL = REPO / "build" / session_arch() / "samples" / "installer-msi" / "GraphicsDecision.dll"
# The package's names (modem-package.wxs, Lumbrix.dat, tables/).
PRODUCT_DIR = "Example Modem"
GROUP = "Example Modem"
SHORTCUT = "Graphics adapter test.lnk"
VENDOR_KEY = "HKEY_LOCAL_MACHINE\\Software\\ExampleVendor"
PACKAGE_KEY = VENDOR_KEY + "\\ExampleModem"
RESULT_KEY = PACKAGE_KEY + KEY_SUFFIX
# What version 1.0 of the package left, which Lumbrix.dat's rule removes.
OLD_SETTINGS_KEY = PACKAGE_KEY + "\\Settings"
# Another product of the same vendor: the package must never touch it.
SIBLING_KEY = VENDOR_KEY + "\\OtherProduct"
PROGRAMS = ["Lumbrix.exe", "Orvanta.exe", "orvanta-result.exe"]
INSTALLED = sorted(PROGRAMS + ["Lumbrix.dat"])

ARCH = session_arch()
TWO_VIEWS = runs_on_64_bit_windows(ARCH)
OWN = "32" if ARCH == "i686" else "64"
OTHER = "64" if OWN == "32" else "32"
VIEWS = (OWN, OTHER) if TWO_VIEWS else (OWN,)
PROGRAM_FILES = "C:\\Program Files (x86)" if ARCH == "i686" and TWO_VIEWS else "C:\\Program Files"
INSTALL_DIR = PROGRAM_FILES + "\\" + PRODUCT_DIR
ITEM_LINE = '0="%s\\Orvanta.exe",Graphics adapter test' % INSTALL_DIR

# msiexec waits for Lumbrix and for Orvanta's automatic run (about 9 s natively); the
# bounds only keep a hung installation from lasting for ever.
INSTALL_TIMEOUT = 240
UNINSTALL_TIMEOUT = 120
BUILD_TIMEOUT = 120

ERROR_INSTALL_FAILURE = 1603

SUCCESSFUL = {"ScrollFlag": 0, "ScrollResult": 0, "MoveFlag": 0, "MoveResult": 0,
              "NothingFlag": 1, "NothingResult": 0, "Running": 1}
WORDS_START = ["orvanta-result: The run has finished (running mark 1).",
               "orvanta-result: Scroll test:     executed: the test is successful"]
WORDS_SUCCESSFUL = WORDS_START + [
    "orvanta-result: Move test:       executed: the test is successful",
    "orvanta-result: Do-nothing test: skipped",
    "orvanta-result: exit status 0"]
WORDS_PROBLEM = WORDS_START + [
    "orvanta-result: Move test:       executed: there is a problem with the graphic card",
    "orvanta-result: Do-nothing test: skipped",
    "orvanta-result: exit status 1"]
PROBLEM = "Decision: the graphics adapter has a problem (orvanta-result exit status 1); "
ALL_REQUESTS = [("start", TEST_SCROLL), ("stop", TEST_SCROLL), ("start", TEST_MOVE), ("stop", TEST_MOVE)]

# name: (driver script, msiexec properties, the package as installed (None: the standard one),
#        Windows exit code, the words in the log, the results Orvanta records (None: no run),
#        GraphicsTest, whether the package stays installed)
CASES = {
    "successful": ({}, [], None, 0, WORDS_SUCCESSFUL + [
        "Decision: the graphics adapter suits the modem (orvanta-result exit status 0); the package is "
        "installed"], SUCCESSFUL, "successful", True),
    "problem recorded": ({"Verdict_101": 1}, [], None, 0, WORDS_PROBLEM + [
        PROBLEM + "the package is installed and the decision recorded (GRAPHICSPROBLEM=record)"],
        dict(SUCCESSFUL, MoveResult=1), "problem", True),
    "problem fails": ({"Verdict_101": 1}, ["GRAPHICSPROBLEM=fail"], None, ERROR_INSTALL_FAILURE, WORDS_PROBLEM + [
        PROBLEM + "the installation fails and is rolled back (GRAPHICSPROBLEM=fail)"], None, None, False),
    "unknown GRAPHICSPROBLEM": ({}, ["GRAPHICSPROBLEM=Fail"], None, ERROR_INSTALL_FAILURE, [
        "GraphicsDecision: GRAPHICSPROBLEM is 'Fail', neither record nor fail"], None, None, False),
    "as LocalSystem": ({}, [], "system", 0, [
        "Decision: the graphics test was not run: the installation runs as LocalSystem, on no user's "
        "desktop; the package is installed and the decision recorded"], None, "not run", True),
}


def wine_exit_status(windows_code):
    """What `wine msiexec` exits with: the low byte of the Windows exit code (1603 reads 67)."""
    return windows_code & 0xFF


def build_package(s, variant=None):
    """build-msi.sh for the session's programs and driver; the package's path. Variant "system":
    the same package, but its condition for "the installation runs as LocalSystem" (UserSID is
    S-1-5-18) holds for any account. Wine runs everything as its one user and does not let a
    command line set UserSID, so this is how the LocalSystem path of the package runs here."""
    folder = s.dir / "installer-msi"
    folder.mkdir(exist_ok=True)
    out = folder / ("ExampleModem-%s%s.msi" % (ARCH, "-" + variant if variant else ""))
    out.unlink(missing_ok=True)
    cmd = [str(BUILD), "--arch", ARCH, "--dist", str(s.dist_dir.resolve()),
           "--custom-action", str(DECISION_DLL.parent.resolve()),
           "--driver-name", s.modemsim.name, "--out", str(out)]
    run(cmd)
    if variant == "system":
        run(["msibuild", str(out), "-q",
             "UPDATE `InstallExecuteSequence` SET `Condition` = 'UserSID' WHERE `Action` = 'GraphicsTestAsSystem'"])
    return out


def run(cmd):
    try:
        result = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=BUILD_TIMEOUT)
    except FileNotFoundError as e:
        raise HarnessError("%s: scripts/install-deps.sh installs wixl and msitools" % e)
    if result.returncode != 0:
        raise HarnessError("%s failed (%d): %s" % (" ".join(cmd), result.returncode, result.stdout + result.stderr))


class InstallerMsiTest(unittest.TestCase):
    packages = {}

    @classmethod
    def setUpClass(cls):
        s = session()
        cls.packages = {variant: build_package(s, variant) for variant in (None, "system")}

    def setUp(self):
        self.s = session()
        self.sim = self.s.modemsim
        self.sim.reset()
        self.install_dir = self.s.linux_path(INSTALL_DIR)
        self.addCleanup(self.remove_everything)

    def remove_everything(self):
        for package in self.packages.values():
            self.s.run("msiexec", ["/x", self.s.win_path(package), "/qn"], timeout=UNINSTALL_TIMEOUT)
        for view in VIEWS:
            self.s.reg_delete_key(VENDOR_KEY, view=view)
        shutil.rmtree(self.install_dir, ignore_errors=True)
        for folder in self.group_dirs():
            shutil.rmtree(folder, ignore_errors=True)
        self.s.close_windows_titled(GROUP)

    def group_dirs(self):
        return [programs_dir(self.s) / GROUP, common_programs_dir(self.s) / GROUP]

    def msiexec(self, *args, timeout):
        """(exit status, the verbose log's lines) of `msiexec ARGS /qn /l*v LOG`."""
        log = self.s.temp_dir() / "msiexec.log"
        self.addCleanup(shutil.rmtree, log.parent, True)
        command = list(args) + ["/qn", "/l*v", self.s.c_path(log)]
        result = self.s.run("msiexec", command, timeout=timeout)
        # msiexec makes its log before it opens the package (an empty one for a package that
        # does not exist): a run that ended with no log and no word did nothing, like the
        # console tools' runs that Wine now and then ends before they start
        # (Session.run_console_tool), and is repeated once the same way.
        if not log.is_file() and not result.stdout and not result.stderr:
            sys.stderr.write("harness: msiexec %s ended with status %d, no output and no log; run again\n"
                             % (" ".join(args), result.returncode))
            result = self.s.run("msiexec", command, timeout=timeout)
        self.assertTrue(log.is_file(), "msiexec wrote no log (exit status %d): %s"
                        % (result.returncode, result.stderr[-2000:]))
        return result.returncode, log.read_text("cp1252").splitlines()


    def assert_nothing_of_the_package_left(self):
        self.assertFalse(self.install_dir.exists(), sorted(p.name for p in self.install_dir.glob("*")))
        for folder in self.group_dirs():
            self.assertFalse(folder.exists(), folder)
        for view in VIEWS:
            self.assertIsNone(self.s.reg_query(PACKAGE_KEY, view=view), "%s in the %s-bit view" % (PACKAGE_KEY, view))
        sibling = self.s.reg_query(SIBLING_KEY, "Keep", view=OWN)
        self.assertEqual(sibling.text if sibling else None, "yes", "the vendor's other key")

    # ---- the run ----------------------------------------------------------------

    def install_check_and_uninstall(self, case):
        script, properties, variant, code, words, recorded, decision, installed = CASES[case]
        self.s.reg_add(SIBLING_KEY, "Keep", "REG_SZ", "yes", view=OWN)
        self.s.reg_add(OLD_SETTINGS_KEY, "Version", "REG_SZ", "1.0", view=OWN)
        # An earlier run's results, which the package removes before Orvanta runs.
        self.s.reg_add(RESULT_KEY, "Running", "REG_DWORD", 1, view=OWN)
        self.sim.script(**script)
        package = self.s.win_path(self.packages[variant])

        status, log = self.msiexec("/i", package, *properties, timeout=INSTALL_TIMEOUT)
        said = [line for line in log if line.startswith(("orvanta-result: ", "Decision: ", "GraphicsDecision: "))]
        # The package's own account, kept in the test's output.
        sys.stderr.write("\n%s package, %s: msiexec exit status %d, the log's decision lines:\n%s\n"
                         % (ARCH, case, status, "\n".join(said)))
        if words[0].startswith("orvanta-result: "):
            view_line = said.pop(0)
            # On 32-bit Windows (the emulated runtime) there is one view, and the line says so.
            view = ("%s-bit" % OWN) if TWO_VIEWS else "the only one of 32-bit Windows"
            self.assertTrue(view_line.startswith("orvanta-result: Registry view: " + view), view_line)
        self.assertEqual(said, words)
        self.assertEqual(status, wine_exit_status(code))

        # Orvanta ran against the driver, or not at all as LocalSystem.
        self.assertEqual(self.sim.requests(), ALL_REQUESTS if case != "as LocalSystem" else [])
        if not installed:
            # Rolled back: the files, the group, the package's key and what the programs wrote.
            self.assert_nothing_of_the_package_left()
            return

        # The files, byte for byte; Lumbrix.dat as shipped plus the group's item.
        self.assertEqual(sorted(p.name for p in self.install_dir.iterdir()), INSTALLED)
        for program in PROGRAMS:
            self.assertEqual((self.install_dir / program).read_bytes(), self.s.exe(program).read_bytes(), program)
        dat = [line for line in (self.install_dir / "Lumbrix.dat").read_text("cp1252").splitlines() if line]
        self.assertIn(ITEM_LINE, dat)
        self.assertLess(dat.index("[FoldItem]"), dat.index(ITEM_LINE))
        self.assertLess(dat.index(ITEM_LINE), dat.index("[Del_Registry]"))
        dat.remove(ITEM_LINE)
        self.assertEqual(dat, [line for line in SHIPPED_DAT.read_text("cp1252").splitlines() if line])

        # The registry, in the package's own view only.
        self.assertEqual(self.s.reg_dwords(RESULT_KEY, OWN), recorded)
        own = self.s.reg_query(PACKAGE_KEY, view=OWN)
        self.assertEqual({name: value.text for name, value in own.values.items()},
                         {"InstallDir": INSTALL_DIR + "\\", "GraphicsTest": decision})
        self.assertIsNone(self.s.reg_query(OLD_SETTINGS_KEY, view=OWN), "Lumbrix's clean-up rule")
        if TWO_VIEWS:
            self.assertIsNone(self.s.reg_query(PACKAGE_KEY, view=OTHER), "the %s-bit view" % OTHER)

        # The group Lumbrix made through the shell, with Orvanta as its item.
        user_group, common_group = self.group_dirs()
        self.assertEqual(sorted(p.name for p in user_group.iterdir()), [SHORTCUT])
        self.assertEqual(shortcut_target(user_group / SHORTCUT).lower(), (INSTALL_DIR + "\\Orvanta.exe").lower())
        self.assertFalse(common_group.exists())

        status, log = self.msiexec("/x", package, timeout=UNINSTALL_TIMEOUT)
        self.assertEqual(status, 0, "\n".join(log[-40:]))
        self.assert_nothing_of_the_package_left()
        self.assertEqual(self.sim.requests(), ALL_REQUESTS if case != "as LocalSystem" else [], "uninstalling runs nothing")

    # ---- the rollback action -------------------------------------------------------

    def test_the_rollback_action_takes_away_what_the_programs_made_and_nothing_else(self):
        """Wine rolls a failed installation back by removing the product and never runs the
        rollback action with its data, so it is called here as Windows Installer calls it, with
        the data the package gives it: after Lumbrix made the group (in both of the shell's
        places, one holding an item of someone else's) and Orvanta and the decision recorded."""
        user_group, common_group = self.group_dirs()
        for folder in (user_group, common_group):
            folder.mkdir(parents=True)
            (folder / SHORTCUT).write_bytes(b"L\0\0\0")
        (common_group / "Another item.lnk").write_bytes(b"L\0\0\0")
        self.s.reg_add(RESULT_KEY, "Running", "REG_DWORD", 1, view=OWN)
        self.s.reg_add(PACKAGE_KEY, "GraphicsTest", "REG_SZ", "problem", view=OWN)
        self.s.reg_add(PACKAGE_KEY, "InstallDir", "REG_SZ", INSTALL_DIR + "\\", view=OWN)
        self.s.reg_add(SIBLING_KEY, "Keep", "REG_SZ", "yes", view=OWN)
        user, common = (self.s.c_path(folder) + "\\" for folder in (user_group, common_group))
        data = "|".join([PACKAGE_KEY, user, common, SHORTCUT])
        result = self.s.run(self.s.exe("msi_action_probe.exe"),
                            [self.s.win_path(self.packages[None]), self.s.win_path(DECISION_DLL),
                             "UndoProgramsOnRollback", data], timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        lines = result.stdout.replace("\r\n", "\n").splitlines()
        self.assertEqual([line for line in lines if line.startswith(("log: Rollback", "returned"))], [
            "log: Rollback: removed %s%s" % (user, SHORTCUT),
            "log: Rollback: removed %s" % user[:-1],
            "log: Rollback: removed %s%s" % (common, SHORTCUT),
            "log: Rollback: %s stays (error 145)" % common[:-1],  # ERROR_DIR_NOT_EMPTY
            "log: Rollback: removed %s\\HostBasedModemData" % PACKAGE_KEY,
            "log: Rollback: removed the value GraphicsTest",
            "returned 0"])
        self.assertFalse(user_group.exists())
        self.assertEqual(sorted(p.name for p in common_group.iterdir()), ["Another item.lnk"])
        # What the installer wrote is its own rollback's; the vendor's other key stays.
        own = self.s.reg_query(PACKAGE_KEY, view=OWN)
        self.assertEqual((own.subkeys, sorted(own.values)), ([], ["InstallDir"]))
        self.assertEqual(self.s.reg_query(SIBLING_KEY, "Keep", view=OWN).text, "yes")

    # ---- cases --------------------------------------------------------------------

    def test_successful_run_installs_logs_the_decision_exits_0_and_uninstalls_without_a_trace(self):
        self.install_check_and_uninstall("successful")

    def test_problem_verdict_by_default_is_logged_and_recorded_and_the_package_stays(self):
        self.install_check_and_uninstall("problem recorded")

    def test_problem_verdict_with_graphicsproblem_fail_exits_1603_and_rolls_everything_back(self):
        self.install_check_and_uninstall("problem fails")

    def test_an_unknown_graphicsproblem_fails_the_installation_saying_why(self):
        self.install_check_and_uninstall("unknown GRAPHICSPROBLEM")

    def test_installing_as_localsystem_runs_no_graphics_test_and_says_so(self):
        self.install_check_and_uninstall("as LocalSystem")


if __name__ == "__main__":
    unittest.main()
