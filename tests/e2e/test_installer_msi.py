"""The sample MSI package (samples/installer-msi/), built with wixl and msibuild, judged as Windows
Installer reads it (the package checker over its tables, msi_rules.py), and installed silently with
Wine's msiexec (`msiexec /i x.msi /qn /l*v log`) as a fleet tool installs it: the 32-bit package of
the 32-bit programs in the i686 sessions, the 64-bit one in the x86_64 sessions. Against the
simulated modem driver scripted for a successful run, a problem verdict, a verdict it cannot tell
and a refused start, and with no driver there, it checks msiexec's exit code, the decision the
package wrote into the verbose log, the files and their bytes, the registry values in the package's
own view, the program group Lumbrix made, the record of what the clean-up deleted (restored by a
rollback, kept after success and restored by hand with reg import), and that installing, rolling
back and uninstalling touch nothing of the registry but what the package wrote (planted values
beside it stay), compared key by key and value by value. A major upgrade leaves one product; a
repair keeps the results and the decision."""
import re
import shutil
import subprocess
import sys
import unittest

from harness import HarnessError, session, session_arch
from harness.wine import REPO, runs_on_64_bit_windows
from orvanta_e2e import KEY_SUFFIX, TEST_MOVE, TEST_SCROLL
from progman_e2e import common_programs_dir, programs_dir, shortcut_target
import msi_rules

BUILD = REPO / "samples" / "installer-msi" / "build-msi.sh"
SHIPPED_DAT = REPO / "samples" / "installer-msi" / "Lumbrix-group.dat"
CLEANUP_DAT = REPO / "samples" / "installer-msi" / "Lumbrix-cleanup.dat"
INTENT = REPO / "samples" / "installer-msi" / "actions.txt"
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
INSTALLED = sorted(PROGRAMS + ["Lumbrix.dat", "Cleanup"])
CLEANUP_PROGRAMS = ["Lumbrix.exe", "lumbrix-check.exe"]
# Planted beside what the package writes: the driver's own value next to Orvanta's results and
# a value of another product in the package's key. Nothing the package does may touch them.
DRIVER_KEY = PACKAGE_KEY + "\\HostBasedModemData\\Parameters"
PLANTED = [(DRIVER_KEY, "DriverSetting", "REG_DWORD", 7), (PACKAGE_KEY, "VendorValue", "REG_SZ", "kept")]
# What version 1.0 left, which the clean-up deletes: a key with values of each type (the rule
# deletes the key itself, which the platform does only when it has no subkey).
OLD_SETTINGS = [
    (OLD_SETTINGS_KEY, "Version", "REG_SZ", "1.0"),
    (OLD_SETTINGS_KEY, "", "REG_SZ", "unnamed"),
    (OLD_SETTINGS_KEY, "Count", "REG_DWORD", 0x12345678),
    (OLD_SETTINGS_KEY, "Path", "REG_EXPAND_SZ", "%ProgramFiles%\\Example"),
    (OLD_SETTINGS_KEY, "List", "REG_MULTI_SZ", ["COM1", "COM2"]),
    (OLD_SETTINGS_KEY, "Blob", "REG_BINARY", bytes([0, 1, 0xFE, 0xFF])),
    (OLD_SETTINGS_KEY, "Big", "REG_QWORD", 0x1122334455667788),
    (OLD_SETTINGS_KEY, "Quoted \"name\"", "REG_SZ", "C:\\a \"b\""),
]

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
# A device name no driver of the session has.
NO_SUCH_DRIVER = "no-such-modem"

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
NOTHING_CHANGED = "; nothing was changed"
ALL_REQUESTS = [("start", TEST_SCROLL), ("stop", TEST_SCROLL), ("start", TEST_MOVE), ("stop", TEST_MOVE)]

# Where the test could not run, the decision is recorded and the package installed even under
# GRAPHICSPROBLEM=fail: only an adapter problem fails it.
RECORDED = "; the package is installed and the decision recorded"
WORDS_RAN = ["orvanta-result: The run has finished (running mark 1)."]
WORDS_CANNOT_TELL = WORDS_START + [
    "orvanta-result: Move test:       executed: it cannot be told whether the graphic card caused a problem",
    "orvanta-result: Do-nothing test: skipped",
    "orvanta-result: exit status 3"]
WORDS_REFUSED = WORDS_START + [
    "orvanta-result: Move test:       error while communicating with the driver",
    "orvanta-result: Do-nothing test: skipped",
    "orvanta-result: exit status 5"]
WORDS_NO_DRIVER = WORDS_RAN + [
    "orvanta-result: Scroll test:     no driver was found",
    "orvanta-result: Move test:       no driver was found",
    "orvanta-result: Do-nothing test: no driver was found",
    "orvanta-result: exit status 4"]
NO_DRIVER = dict(ScrollFlag=-1, ScrollResult=0, MoveFlag=-1, MoveResult=0, NothingFlag=-1, NothingResult=0,
                 Running=1)

# name: (driver script, msiexec properties, the package as installed (None: the standard one),
#        Windows exit code, the words in the log, the results Orvanta records (None: no run),
#        GraphicsTest, whether the package stays installed, the requests the driver receives
#        (None: Orvanta does not run))
CASES = {
    "successful": ({}, [], None, 0, WORDS_SUCCESSFUL + [
        "Decision: the graphics adapter suits the modem (orvanta-result exit status 0); the package is "
        "installed"], SUCCESSFUL, "successful", True, ALL_REQUESTS),
    "problem recorded": ({"Verdict_101": 1}, [], None, 0, WORDS_PROBLEM + [
        PROBLEM + "the package is installed and the decision recorded (GRAPHICSPROBLEM=record)"],
        dict(SUCCESSFUL, MoveResult=1), "problem", True, ALL_REQUESTS),
    "problem fails": ({"Verdict_101": 1}, ["GRAPHICSPROBLEM=fail"], None, ERROR_INSTALL_FAILURE, WORDS_PROBLEM + [
        PROBLEM + "the installation fails and is rolled back (GRAPHICSPROBLEM=fail)"], None, None, False, ALL_REQUESTS),
    # Refused before InstallInitialize: nothing runs, nothing changes.
    "unknown GRAPHICSPROBLEM": ({}, ["GRAPHICSPROBLEM=Fail"], None, ERROR_INSTALL_FAILURE, [
        "GraphicsDecision: GRAPHICSPROBLEM is 'Fail', neither record nor fail" + NOTHING_CHANGED],
        None, None, False, None),
    "GRAPHICSPROBLEM shifting the data": ({}, ["GRAPHICSPROBLEM=record|user|C:\\windows\\system32\\reg.exe"],
        None, ERROR_INSTALL_FAILURE, [
        "GraphicsDecision: GRAPHICSPROBLEM is 'record|user|C:\\windows\\system32\\reg.exe', neither record nor "
        "fail" + NOTHING_CHANGED], None, None, False, None),
    "a folder users can write": ({}, ["INSTALLDIR=C:\\users\\Public\\Modem\\"], None, ERROR_INSTALL_FAILURE, [
        "GraphicsDecision: INSTALLDIR 'C:\\users\\Public\\Modem\\' is not a folder inside %s\\, which only "
        "administrators can change" % PROGRAM_FILES + NOTHING_CHANGED], None, None, False, None),
    "as LocalSystem": ({}, [], "system", 0, [
        "Decision: the graphics test was not run: the installation runs as LocalSystem, on no user's "
        "desktop; the package is installed and the decision recorded"], None, "not run", True, None),
    # A failure after the clean-up (a later action of the package's that fails): the rollback
    # imports the record, and the registry is as it was.
    "failing after the clean-up": ({}, [], "fails-late", ERROR_INSTALL_FAILURE, WORDS_SUCCESSFUL + [
        "Decision: the graphics adapter suits the modem (orvanta-result exit status 0); the package is "
        "installed"], None, None, False, ALL_REQUESTS),
    # The test could not run or could not judge: recorded, installed, under GRAPHICSPROBLEM=fail too.
    "cannot tell": ({"Verdict_101": 3}, ["GRAPHICSPROBLEM=fail"], None, 0, WORDS_CANNOT_TELL + [
        "Decision: the driver could not tell whether the graphics adapter suits the modem (orvanta-result exit "
        "status 3)" + RECORDED], dict(SUCCESSFUL, MoveResult=3), "cannot tell", True, ALL_REQUESTS),
    "driver refused": ({"Status_Start_101": 5}, ["GRAPHICSPROBLEM=fail"], None, 0, WORDS_REFUSED + [
        "Decision: the driver refused to start the graphics test (orvanta-result exit status 5)" + RECORDED],
        dict(SUCCESSFUL, MoveFlag=-2), "driver refused", True, ALL_REQUESTS[:3]),
    "no driver": ({}, ["GRAPHICSPROBLEM=fail"], "no-driver", 0, WORDS_NO_DRIVER + [
        "Decision: no driver was found, so the graphics adapter was not tested (orvanta-result exit status 4)"
        + RECORDED], NO_DRIVER, "no driver", True, []),
}


def wine_exit_status(windows_code):
    """What `wine msiexec` exits with: the low byte of the Windows exit code (1603 reads 67)."""
    return windows_code & 0xFF


def build_package(s, variant=None, version=None):
    """build-msi.sh for the session's programs and driver; the package's path. Variants:
    "system": the same package, but its condition for "the installation runs as LocalSystem"
    (UserSID is S-1-5-18) holds for any account. Wine runs everything as its one user and does
    not let a command line set UserSID, so this is how the LocalSystem path of the package runs
    here. "fails-late": one more deferred action after the clean-up, a program that fails, so
    that the installation is rolled back after Lumbrix deleted. "no-driver": the package of a
    driver that is not there (a device name no driver has), as on a machine where it is missing.
    `version`: --version."""
    folder = s.dir / "installer-msi"
    folder.mkdir(exist_ok=True)
    name = "-".join(filter(None, ["ExampleModem", ARCH, variant, version]))
    out = folder / (name + ".msi")
    out.unlink(missing_ok=True)
    cmd = [str(BUILD), "--arch", ARCH, "--dist", str(s.dist_dir.resolve()),
           "--custom-action", str(DECISION_DLL.parent.resolve()),
           "--driver-name", NO_SUCH_DRIVER if variant == "no-driver" else s.modemsim.name, "--out", str(out)]
    run(cmd + (["--version", version] if version else []))
    if variant == "system":
        run(["msibuild", str(out), "-q",
             "UPDATE `InstallExecuteSequence` SET `Condition` = 'UserSID' WHERE `Action` = 'GraphicsTestAsSystem'"])
    if variant == "fails-late":
        # The decision's entry without its data: it fails the installation (1603), deferred and
        # elevated, as any later action of a package's might.
        run(["msibuild", str(out), "-q",
             "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
             "VALUES ('FailLate', 3073, 'GraphicsDecision', 'DecideOnGraphicsTest')"])
        run(["msibuild", str(out), "-q",
             "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) "
             "VALUES ('FailLate', 'NOT Installed', 6490)"])
    return out


def run(cmd):
    try:
        result = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=BUILD_TIMEOUT)
    except FileNotFoundError as e:
        raise HarnessError("%s: scripts/install-deps.sh installs wixl and msitools" % e)
    if result.returncode != 0:
        raise HarnessError("%s failed (%d): %s" % (" ".join(cmd), result.returncode, result.stdout + result.stderr))


def registry_tree(s, key, view):
    """{path: {value name: (type, bytes)}} of a key and everything below it; {} without it."""
    tree = {}
    stack = [key]
    while stack:
        path = stack.pop()
        found = s.reg_query(path, view=view)
        if found is None:
            continue
        tree[path.lower()] = {name.lower(): (value.type, value.data) for name, value in found.values.items()}
        stack.extend(path + "\\" + sub for sub in found.subkeys)
    return tree


class InstallerMsiTest(unittest.TestCase):
    packages = {}

    @classmethod
    def setUpClass(cls):
        s = session()
        cls.packages = {variant: build_package(s, variant) for variant in (None, "system", "fails-late", "no-driver")}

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
            self.s.reg_delete_key("HKEY_CURRENT_USER\\Software\\ExampleVendor", view=view)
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
        return result.returncode, log.read_text("cp1252", errors="replace").splitlines()

    def plant(self, values):
        for key, name, kind, data in values:
            self.s.reg_add(key, name, kind, data, view=OWN)

    def vendor_tree(self):
        """The vendor's keys in both views and the user's key: all the package may touch."""
        return {view: registry_tree(self.s, VENDOR_KEY, view) for view in VIEWS} | {
            "user": registry_tree(self.s, "HKEY_CURRENT_USER\\Software\\ExampleVendor", OWN)}

    def records(self):
        return sorted((self.install_dir / "Cleanup").glob("Lumbrix clean-up *.reg"))

    def assert_only_the_planted_values_left(self, before):
        """After a rollback or an uninstall: the registry as `before` (the planted values and the
        vendor's other key), no file of the package, no group."""
        self.assertEqual(self.vendor_tree(), before)
        for folder in self.group_dirs():
            self.assertFalse(folder.exists(), folder)

    # ---- the package as Windows Installer reads it -----------------------------------

    def test_the_package_keeps_windows_installers_rules_for_what_its_source_means(self):
        intent = msi_rules.read_intent(INTENT)
        package = self.packages[None]
        self.assertEqual(msi_rules.violations(package, intent), [])
        actions = msi_rules.export(package, "CustomAction")
        sys.stderr.write("\nThe %s package's CustomAction table (msiinfo export):\n%s\n" % (ARCH, "\n".join(
            "%-26s %5s  %s" % (row["Action"], row["Type"], row.get("Target", "")) for row in actions)))
        # Each rule fails on a package that breaks it.
        mutations = [
            ("UPDATE `CustomAction` SET `Type` = 1025 WHERE `Action` = 'DecideOnGraphicsTest'",
             "DecideOnGraphicsTest: writes below HKEY_LOCAL_MACHINE but runs impersonated: under UAC the user's "
             "standard token is denied"),
            ("UPDATE `CustomAction` SET `Type` = 3137 WHERE `Action` = 'RestoreCleanupOnRollback'",
             "RestoreCleanupOnRollback: type 3137 runs deferred, not rollback"),
            ("UPDATE `CustomAction` SET `Type` = 65 WHERE `Action` = 'UndoGroupOnRollback'",
             "UndoGroupOnRollback: type 65 runs immediately, not rollback"),
            ("UPDATE `CustomAction` SET `Type` = 3090 WHERE `Action` = 'RunLumbrixGroup'",
             "RunLumbrixGroup: needs the user's desktop or shell but runs as LocalSystem in session 0"),
            ("UPDATE `InstallExecuteSequence` SET `Sequence` = 6485 WHERE `Action` = 'RestoreCleanupOnRollback'",
             "RestoreCleanupOnRollback: a rollback action at 6485, after RunLumbrixCleanup (6480), which it undoes"),
            ("UPDATE `InstallExecuteSequence` SET `Sequence` = 1450 WHERE `Action` = 'CheckInputs'",
             "CheckInputs: can fail the installation at 1450, after RemoveExistingProducts (1401) removed the older "
             "version"),
            ("UPDATE `InstallExecuteSequence` SET `Sequence` = 6700 WHERE `Action` = 'RecordCleanup'",
             "RecordCleanup: a deferred action at 6700, outside InstallInitialize..InstallFinalize"),
            ("UPDATE `CustomAction` SET `Target` = '/A /R HKEY_LOCAL_MACHINE\\[PACKAGEKEY] x' WHERE `Action` = 'RunOrvanta'",
             "RunOrvanta: its command line is formatted from the public properties PACKAGEKEY"),
            ("UPDATE `CustomAction` SET `Target` = '[GRAPHICSPROBLEM]|' WHERE `Action` = 'RemoveResults.Data'",
             "RemoveResults.Data: sets the data of RemoveResults from the public properties GRAPHICSPROBLEM, unchecked"),
            ("RemoveRegistry\tRoot\tKey\tName\tComponent_\ns72\ti2\tl255\tL255\ts72\nRemoveRegistry\tRemoveRegistry\n"
             "Earlier\t2\tSoftware\\ExampleVendor\\ExampleModem\\HostBasedModemData\t-\tOrvanta\n",
             "RemoveRegistry Earlier: removes Software\\ExampleVendor\\ExampleModem\\HostBasedModemData, a key the "
             "package does not own"),
            ("INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) VALUES "
             "('Whole', 2, 'Software\\ExampleVendor\\ExampleModem', '-', 'Orvanta')",
             "Registry Whole: '-' removes the key Software\\ExampleVendor\\ExampleModem, which the package does "
             "not own"),
            ("UPDATE `File` SET `Component_` = 'Orvanta' WHERE `File` = 'orvanta_result.exe'",
             "Component Orvanta: 2 PE files (Orvanta.exe, orvanta_result.exe); one a component"),
            ("UPDATE `RemoveFile` SET `Component_` = 'Programs' WHERE `FileKey` = 'UserGroup'",
             "RemoveFile UserGroup: belongs to the component Programs, which the package does not have"),
            ("UPDATE `Component` SET `KeyPath` = 'Lumbrix.dat' WHERE `Component` = 'Orvanta'",
             "Component Orvanta: its key path 'Lumbrix.dat' is not one of its files"),
        ]
        for query, expected in mutations:
            with self.subTest(expected=expected):
                broken = self.s.temp_dir() / "broken.msi"
                self.addCleanup(shutil.rmtree, broken.parent, True)
                shutil.copy(package, broken)
                if query.startswith("RemoveRegistry\t"):
                    # A table the package lacks: imported whole, in the text form msibuild reads.
                    (broken.parent / "RemoveRegistry.idt").write_text(query)
                    subprocess.run(["msibuild", str(broken), "-i", str(broken.parent / "RemoveRegistry.idt")],
                                   check=True, capture_output=True, timeout=BUILD_TIMEOUT)
                else:
                    run(["msibuild", str(broken), "-q", query])
                self.assertIn(expected, msi_rules.violations(broken, intent))

    # ---- the run ----------------------------------------------------------------

    def install_check_and_uninstall(self, case):
        script, properties, variant, code, words, recorded, decision, installed, requests = CASES[case]
        tested = requests is not None
        self.s.reg_add(SIBLING_KEY, "Keep", "REG_SZ", "yes", view=OWN)
        self.plant(PLANTED + OLD_SETTINGS)
        if installed:
            # An earlier run's results, which this run's replace. (A rollback removes Orvanta's
            # values whoever wrote them: the package's own earlier run is uninstalled with it.)
            self.s.reg_add(RESULT_KEY, "NothingFlag", "REG_DWORD", 0, view=OWN)
        before = self.vendor_tree()
        self.sim.script(**script)
        package = self.s.win_path(self.packages[variant])

        status, log = self.msiexec("/i", package, *properties, timeout=INSTALL_TIMEOUT)
        said = [line for line in log if line.startswith(("orvanta-result: ", "Decision: ", "GraphicsDecision: G",
                                                         "GraphicsDecision: I"))]
        account = [line for line in log if line.startswith(("GraphicsDecision: ", "lumbrix-check: ", "Rollback: ",
                                                            "reg: "))]
        # The package's own account, kept in the test's output.
        sys.stderr.write("\n%s package, %s: msiexec exit status %d, the log's decision lines:\n%s\n"
                         % (ARCH, case, status, "\n".join(said + [l for l in account if l not in said])))
        if words[0].startswith("orvanta-result: "):
            view_line = said.pop(0)
            # On 32-bit Windows (the emulated runtime) there is one view, and the line says so.
            view = ("%s-bit" % OWN) if TWO_VIEWS else "the only one of 32-bit Windows"
            self.assertTrue(view_line.startswith("orvanta-result: Registry view: " + view), view_line)
        self.assertEqual(said, words)
        self.assertEqual(status, wine_exit_status(code))

        # Orvanta ran against the driver, or not at all.
        self.assertEqual(self.sim.requests(), requests or [])
        if not installed:
            # Rolled back, or refused before anything changed: the registry key by key and value by
            # value as before (what the clean-up deleted imported again), no file, no group.
            if case == "failing after the clean-up":
                self.assertIn("Rollback: restored what the clean-up deleted from %s\\Cleanup\\%s"
                              % (INSTALL_DIR, re.search(r"Lumbrix clean-up \d{8}-\d{6}\.reg", "\n".join(log)).group(0)),
                              account)
            after = self.vendor_tree()
            sys.stderr.write("The registry before and after (%s view):\n%s" % (OWN, "".join(
                "  %s\n%s" % (key, "".join("    %s = %s %s\n" % (name or "(unnamed)", kind, data.hex())
                                            for name, (kind, data) in sorted(values.items())))
                for key, values in sorted(before[OWN].items()))))
            sys.stderr.write("after: %s\n" % ("the same, key by key and value by value" if after == before
                                               else after[OWN]))
            self.assert_only_the_planted_values_left(before)
            self.assertFalse(self.install_dir.exists(), sorted(p.name for p in self.install_dir.rglob("*")))
            return

        # The files, byte for byte; Lumbrix.dat as shipped plus the group's item.
        self.assertEqual(sorted(p.name for p in self.install_dir.iterdir()), INSTALLED)
        for program in PROGRAMS:
            self.assertEqual((self.install_dir / program).read_bytes(), self.s.exe(program).read_bytes(), program)
        for program in CLEANUP_PROGRAMS:
            self.assertEqual((self.install_dir / "Cleanup" / program).read_bytes(), self.s.exe(program).read_bytes())
        self.assertEqual((self.install_dir / "Cleanup" / "Lumbrix.dat").read_bytes(), CLEANUP_DAT.read_bytes())
        dat = [line for line in (self.install_dir / "Lumbrix.dat").read_text("cp1252").splitlines() if line]
        self.assertIn(ITEM_LINE, dat)
        self.assertLess(dat.index("[FoldItem]"), dat.index(ITEM_LINE))
        dat.remove(ITEM_LINE)
        self.assertEqual(dat, [line for line in SHIPPED_DAT.read_text("cp1252").splitlines() if line])

        # The registry, in the package's own view only: the results of this run, the decision, the
        # planted values, and what the clean-up's rule deleted gone.
        self.assertEqual(self.s.reg_dwords(RESULT_KEY, OWN), recorded)
        own = self.s.reg_query(PACKAGE_KEY, view=OWN)
        self.assertEqual({name: value.text for name, value in own.values.items()},
                         {"InstallDir": INSTALL_DIR + "\\", "GraphicsTest": decision, "VendorValue": "kept"})
        self.assertEqual(self.s.reg_query(DRIVER_KEY, "DriverSetting", view=OWN).dword, 7)
        self.assertIsNone(self.s.reg_query(OLD_SETTINGS_KEY, view=OWN), "Lumbrix's clean-up rule")
        self.assertIsNone(self.s.reg_query("HKEY_CURRENT_USER\\Software\\ExampleVendor", view=OWN),
                          "the results left in the user's key")
        if TWO_VIEWS:
            self.assertIsNone(self.s.reg_query(PACKAGE_KEY, view=OTHER), "the %s-bit view" % OTHER)

        # The record of what went stays; imported by hand (as a support engineer would) it gives
        # back exactly what the clean-up deleted.
        [record] = self.records()
        text = record.read_bytes()
        self.assertTrue(text.startswith(b"\xff\xfe"), text[:16])
        self.assertIn("[%s]" % OLD_SETTINGS_KEY, text.decode("utf-16"))

        # The group Lumbrix made through the shell, with Orvanta as its item (not as LocalSystem).
        user_group, common_group = self.group_dirs()
        if tested:
            self.assertEqual(sorted(p.name for p in user_group.iterdir()), [SHORTCUT])
            self.assertEqual(shortcut_target(user_group / SHORTCUT).lower(), (INSTALL_DIR + "\\Orvanta.exe").lower())
        else:
            self.assertFalse(user_group.exists())
        self.assertFalse(common_group.exists())

        status, log = self.msiexec("/x", package, timeout=UNINSTALL_TIMEOUT)
        self.assertEqual(status, 0, "\n".join(log[-40:]))
        # Uninstalled: the planted values stay, the record of the clean-up too (all that is left
        # of the folder), and what the clean-up deleted comes back from it by hand.
        self.assertEqual(sorted(p.relative_to(self.install_dir) for p in self.install_dir.rglob("*")),
                         [record.parent.relative_to(self.install_dir), record.relative_to(self.install_dir)])
        for folder in self.group_dirs():
            self.assertFalse(folder.exists(), folder)
        restore = self.s.run("reg", ["import", self.s.win_path(record)] +
                             (["/reg:%s" % OWN] if TWO_VIEWS else []), timeout=60)
        self.assertEqual(restore.returncode, 0, restore.stderr)
        self.assertEqual(self.vendor_tree()[OWN], {k: v for k, v in before[OWN].items()
                                                   if not k.startswith((DRIVER_KEY + "\\PropPage").lower())})
        self.assertEqual(self.sim.requests(), requests or [], "uninstalling runs nothing")

    # ---- the rollback action of the group -------------------------------------------

    def test_the_groups_rollback_action_takes_away_the_item_and_only_an_empty_folder(self):
        """Called as Windows Installer calls it, with the data CheckInputs gives it, after Lumbrix
        made the group in both of the shell's places, one holding an item of someone else's."""
        user_group, common_group = self.group_dirs()
        for folder in (user_group, common_group):
            folder.mkdir(parents=True)
            (folder / SHORTCUT).write_bytes(b"L\0\0\0")
        (common_group / "Another item.lnk").write_bytes(b"L\0\0\0")
        user, common = (self.s.c_path(folder) + "\\" for folder in (user_group, common_group))
        data = "|".join([user, common, SHORTCUT])
        result = self.s.run(self.s.exe("msi_action_probe.exe"),
                            [self.s.win_path(self.packages[None]), self.s.win_path(DECISION_DLL),
                             "UndoGroupOnRollback", data], timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        lines = result.stdout.replace("\r\n", "\n").splitlines()
        self.assertEqual([line for line in lines if line.startswith(("log: Rollback", "returned"))], [
            "log: Rollback: removed %s%s" % (user, SHORTCUT),
            "log: Rollback: removed %s" % user[:-1],
            "log: Rollback: removed %s%s" % (common, SHORTCUT),
            "log: Rollback: %s stays (error 145)" % common[:-1],  # ERROR_DIR_NOT_EMPTY
            "returned 0"])
        self.assertFalse(user_group.exists())
        self.assertEqual(sorted(p.name for p in common_group.iterdir()), ["Another item.lnk"])

    # ---- upgrade, repair, Add/Remove Programs ---------------------------------------

    def arp_entries(self):
        """{product code: values} of the Add/Remove Programs entries named Example Modem."""
        entries = {}
        for view in VIEWS:
            root = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
            found = self.s.reg_query(root, view=view)
            for sub in found.subkeys if found else []:
                values = self.s.reg_query(root + "\\" + sub, view=view).values
                if "DisplayName" in values and values["DisplayName"].text == "Example Modem":
                    entries[sub] = {name: value.text if value.type.endswith("SZ") else value.dword
                                    for name, value in values.items()}
        return entries

    def test_a_newer_version_upgrades_in_place_and_a_repair_keeps_results_and_decision(self):
        older, newer = (build_package(self.s, None, version) for version in ("1.0.0", "1.0.1"))
        self.addCleanup(lambda: [self.s.run("msiexec", ["/x", self.s.win_path(p), "/qn"], timeout=UNINSTALL_TIMEOUT)
                                 for p in (older, newer)])
        self.plant(PLANTED)
        status, log = self.msiexec("/i", self.s.win_path(older), timeout=INSTALL_TIMEOUT)
        self.assertEqual(status, 0, "\n".join(log[-40:]))
        [entry] = self.arp_entries().values()
        self.assertEqual((entry["DisplayVersion"], entry["Publisher"], entry["InstallLocation"], entry["NoModify"]),
                         ("1.0.0", "Example Vendor", INSTALL_DIR + "\\", 1))

        self.sim.reset()
        status, log = self.msiexec("/i", self.s.win_path(newer), timeout=INSTALL_TIMEOUT)
        self.assertEqual(status, 0, "\n".join(log[-40:]))
        entries = self.arp_entries()
        self.assertEqual([e["DisplayVersion"] for e in entries.values()], ["1.0.1"], entries)
        self.assertEqual(sorted(p.name for p in self.install_dir.iterdir()), INSTALLED)
        self.assertEqual(self.s.reg_query(PACKAGE_KEY, "GraphicsTest", view=OWN).text, "successful")
        results = self.s.reg_dwords(RESULT_KEY, OWN)
        self.assertEqual(results, SUCCESSFUL)

        # A repair puts the files back and leaves the results and the decision as they were.
        (self.install_dir / "orvanta-result.exe").unlink()
        self.sim.reset()
        status, log = self.msiexec("/i", self.s.win_path(newer), "REINSTALL=ALL", "REINSTALLMODE=omus",
                                   timeout=INSTALL_TIMEOUT)
        self.assertEqual(status, 0, "\n".join(log[-40:]))
        self.assertTrue((self.install_dir / "orvanta-result.exe").is_file())
        self.assertEqual(self.s.reg_dwords(RESULT_KEY, OWN), results)
        self.assertEqual(self.s.reg_query(PACKAGE_KEY, "GraphicsTest", view=OWN).text, "successful")
        self.assertEqual(self.sim.requests(), [], "a repair runs no test")
        tool = self.s.run(self.install_dir / "orvanta-result.exe", ["--registry", PACKAGE_KEY], timeout=60)
        self.assertEqual(tool.returncode, 0, tool.stdout)

    # ---- cases --------------------------------------------------------------------

    def test_successful_run_installs_logs_the_decision_exits_0_and_uninstalls_without_a_trace(self):
        self.install_check_and_uninstall("successful")

    def test_problem_verdict_by_default_is_logged_and_recorded_and_the_package_stays(self):
        self.install_check_and_uninstall("problem recorded")

    def test_problem_verdict_with_graphicsproblem_fail_exits_1603_and_leaves_the_registry_as_it_was(self):
        self.install_check_and_uninstall("problem fails")

    def test_a_failure_after_the_cleanup_restores_what_it_deleted_from_the_record(self):
        self.install_check_and_uninstall("failing after the clean-up")

    def test_an_unknown_graphicsproblem_is_refused_before_anything_changes(self):
        self.install_check_and_uninstall("unknown GRAPHICSPROBLEM")

    def test_a_graphicsproblem_holding_the_separator_shifts_no_field(self):
        self.install_check_and_uninstall("GRAPHICSPROBLEM shifting the data")

    def test_a_folder_users_can_write_is_refused_before_anything_changes(self):
        self.install_check_and_uninstall("a folder users can write")

    def test_installing_as_localsystem_runs_no_graphics_test_and_says_so(self):
        self.install_check_and_uninstall("as LocalSystem")

    def test_a_driver_that_cannot_tell_is_recorded_and_installs_under_graphicsproblem_fail(self):
        self.install_check_and_uninstall("cannot tell")

    def test_a_driver_refusing_the_test_is_recorded_and_installs_under_graphicsproblem_fail(self):
        self.install_check_and_uninstall("driver refused")

    def test_no_driver_is_recorded_as_such_and_installs_under_graphicsproblem_fail(self):
        self.install_check_and_uninstall("no driver")


if __name__ == "__main__":
    unittest.main()
