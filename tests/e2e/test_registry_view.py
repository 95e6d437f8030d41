"""Which registry view the programs and their tools use, shown by reading both views.

The programs ask for no view, so each gets the platform's default for its width. The 32-bit build
on 64-bit Windows (the i686 session: 64-bit Wine in WoW64 mode) reaches a key below
HKEY_LOCAL_MACHINE\\Software in the 32-bit view, physically below Software\\WOW6432Node, where a
32-bit installer that starts it reads too; the 64-bit build reaches it in the 64-bit view. The two
tools of a build read the view of that build's program and say which. HKEY_CURRENT_USER\\Software is
one key in both views. wintool reaches each view explicitly (--view=32|64) whatever its own width,
and every check reads both: a build that asked for the other view fails them. On a machine that runs
the i686 programs as on 32-bit Windows (emulated) there is one view, which both options reach."""
import json
import os
import shutil
import unittest

from harness import session, session_arch
from harness.wine import runs_on_64_bit_windows
from orvanta_e2e import FLAG_EXECUTED, FLAG_SKIPPED, KEY_SUFFIX, VALUE_NAMES, OrvantaTestCase

VIEWS = ("32", "64")
# The view of the programs (and tools) of this session's build, and the other one; on 32-bit
# Windows both name the only view.
OWN = "32" if session_arch() == "i686" else "64"
OTHER = "64" if OWN == "32" else "32"
TWO_VIEWS = runs_on_64_bit_windows(session_arch())
THE_VIEW = OWN if TWO_VIEWS else "only"

VIEW_LINES = {
    "32": "Registry view: 32-bit, the one the 32-bit %(program)s uses on 64-bit Windows "
          "(HKEY_LOCAL_MACHINE\\Software is HKEY_LOCAL_MACHINE\\Software\\WOW6432Node)",
    "64": "Registry view: 64-bit, the one the 64-bit %(program)s uses (in the 32-bit view, which the "
          "32-bit %(program)s uses on 64-bit Windows, HKEY_LOCAL_MACHINE\\Software is "
          "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node)",
    "only": "Registry view: the only one of 32-bit Windows, the one the 32-bit %(program)s uses",
}
VIEW_JSON = {"32": {"bits": 32, "wow64": True}, "64": {"bits": 64, "wow64": False},
             "only": {"bits": 32, "wow64": False}}

SENTINEL = 0x55555555


def below_wow64_node(key):
    """Where the 32-bit view keeps HKEY_LOCAL_MACHINE\\Software\\X, as the 64-bit view names it."""
    prefix = "HKEY_LOCAL_MACHINE\\Software\\"
    assert key.startswith(prefix), key
    return prefix + "WOW6432Node\\" + key[len(prefix):]


class OrvantaRegistryViewTest(OrvantaTestCase):
    def setUp(self):
        super().setUp()
        self.machine_root = "HKEY_LOCAL_MACHINE\\Software\\OrvantaViewE2E\\" + self.tag
        for view in VIEWS:
            self.addCleanup(self.s.reg_delete_key, self.machine_root, view=view)

    def tool(self, *args):
        result = self.s.run(self.s.exe("orvanta-result.exe"), list(args), timeout=60)
        return result.returncode, result.stdout.replace("\r\n", "\n"), result.stderr

    def test_running_mark_and_verdicts_land_in_the_builds_own_view_and_its_tool_reads_them_there(self):
        key = self.machine_root + KEY_SUFFIX
        # A record no run makes (every value, the mark too, is SENTINEL), in the other view.
        planted = {name: SENTINEL for name in VALUE_NAMES}
        if TWO_VIEWS:
            self.s.wintool("regdwords", "--view=" + OTHER, key, *("%s=%d" % item for item in planted.items()))
        self.sim.script(Verdict_101=3)
        proc = self.start("/A", "/W", "/TS0", "/R", self.machine_root, self.sim.name)
        dialog, _ = self.result_dialog()
        # The window's creation marked the run in the build's own view only.
        started = {"Running": 0}
        self.assertEqual(self.s.reg_dwords(key, OWN), started)
        self.assertEqual(self.s.reg_dwords(key, OTHER), planted if TWO_VIEWS else started)
        self.dismiss_result_dialog(dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        recorded = {"ScrollFlag": FLAG_SKIPPED, "ScrollResult": 0, "MoveFlag": FLAG_EXECUTED, "MoveResult": 3,
                    "NothingFlag": FLAG_SKIPPED, "NothingResult": 0, "Running": 1}
        self.assertEqual(self.s.reg_dwords(key, OWN), recorded)
        self.assertEqual(self.s.reg_dwords(key, OTHER), planted if TWO_VIEWS else recorded)
        if TWO_VIEWS:
            # The 32-bit view's key is the one below WOW6432Node.
            self.assertEqual(self.s.reg_dwords(below_wow64_node(key), "64"), self.s.reg_dwords(key, "32"))

        # The tool of the same build reads the run, not the planted record, and says which view.
        code, out, err = self.tool("--registry", self.machine_root)
        self.assertEqual((code, err), (3, ""), out)  # verdict 3: the driver could not tell
        self.assertEqual(out.splitlines()[:2], [VIEW_LINES[THE_VIEW] % {"program": "Orvanta"},
                                                "The run has finished (running mark 1)."])
        code, out, _ = self.tool("--json", "--registry", self.machine_root)
        report = json.loads(out)
        self.assertEqual((code, report["registry_view"], report["tests"]["move"]["verdict"]),
                         (3, VIEW_JSON[THE_VIEW], 3))
        # A result file has no view.
        path = self.result_file(b"\0" * 28)
        self.assertIsNone(json.loads(self.tool("--json", "--file", self.file_arg(path))[1])["registry_view"])

    def test_a_key_below_hkey_current_user_is_the_same_in_both_views(self):
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/TM0", "/R", self.root, self.sim.name), 0)
        recorded = {"ScrollFlag": FLAG_SKIPPED, "ScrollResult": 0, "MoveFlag": FLAG_SKIPPED, "MoveResult": 0,
                    "NothingFlag": FLAG_SKIPPED, "NothingResult": 0, "Running": 1}
        self.assertEqual([self.s.reg_dwords(self.key, view) for view in VIEWS], [recorded, recorded])


# Three rules: a key below HKEY_LOCAL_MACHINE\Software planted in both views, one planted only in the
# view the build does not use, and a key below HKEY_CURRENT_USER\Software.
CLEANUP = """[Del_Registry]
Del_RegNum=3
[Del_Registry_0]
Del_RootKey=HKEY_LOCAL_MACHINE
Del_StartKey=%(machine)s
Del_CheckParentKey=Both
Del_DoubleCheck=0
Del_Type=3
[Del_Registry_1]
Del_RootKey=HKEY_LOCAL_MACHINE
Del_StartKey=%(machine)s
Del_CheckParentKey=OtherOnly
Del_DoubleCheck=0
Del_Type=3
[Del_Registry_2]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(user)s
Del_CheckParentKey=Both
Del_DoubleCheck=0
Del_Type=3
"""


class LumbrixRegistryViewTest(unittest.TestCase):
    counter = 0

    def setUp(self):
        self.s = session()
        LumbrixRegistryViewTest.counter += 1
        tag = "%d-%d" % (os.getpid(), LumbrixRegistryViewTest.counter)
        self.machine = "HKEY_LOCAL_MACHINE\\Software\\LumbrixViewE2E\\" + tag
        self.user = "HKEY_CURRENT_USER\\Software\\LumbrixViewE2E\\" + tag
        for view in VIEWS:
            self.addCleanup(self.s.reg_delete_key, self.machine, view=view)
        self.addCleanup(self.s.reg_delete_key, self.user)
        self.dir = self.s.temp_dir()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def subkeys(self, key, view):
        found = self.s.reg_query(key, view=view)
        return None if found is None else sorted(found.subkeys)

    def test_clean_up_deletes_in_the_builds_own_view_and_its_check_reads_and_warns_alike(self):
        for view in VIEWS:
            self.s.reg_add(self.machine + "\\Both", "Planted", "REG_SZ", view, view=view)
        self.s.reg_add(self.machine + "\\OtherOnly", "Planted", "REG_SZ", OTHER, view=OTHER)
        self.s.reg_add(self.user + "\\Both", "Planted", "REG_SZ", "user")
        if TWO_VIEWS:
            # What the check says of the 32-bit view is where Wine keeps it.
            self.assertEqual(self.subkeys(below_wow64_node(self.machine), "64"), self.subkeys(self.machine, "32"))
        self.assertEqual(self.subkeys(self.user, "32"), self.subkeys(self.user, "64"))
        # What the build's own view holds; on 32-bit Windows the "other" key is in the only view.
        own_keys = ["Both"] if TWO_VIEWS else ["Both", "OtherOnly"]

        folder = self.dir / "app"
        folder.mkdir()
        dat = folder / "Lumbrix.dat"
        config = CLEANUP % {"machine": self.machine.split("\\", 1)[1], "user": self.user.split("\\", 1)[1]}
        dat.write_bytes(config.replace("\n", "\r\n").encode("cp1252"))

        check = self.s.run(self.s.exe("lumbrix-check.exe"), ["--registry", self.s.win_path(dat)], timeout=60)
        self.assertEqual((check.returncode, check.stderr), (1, ""), check.stdout)
        out = check.stdout.replace("\r\n", "\n")
        shown = self.s.win_path(dat)
        warnings = [line[len(shown):] for line in out.splitlines() if line.startswith(shown)]
        redirected = below_wow64_node(self.machine)
        self.assertEqual(warnings, [
            ":%d: warning: rule %d acts on %s, which the 32-bit Lumbrix on 64-bit Windows reaches as %s "
            "(the 32-bit registry view) [redirected-32-bit]" % (line, rule, self.machine, redirected)
            for line, rule in ((5, 0), (11, 1))])
        self.assertIn("\n" + VIEW_LINES[THE_VIEW] % {"program": "Lumbrix"} + "\n", out)
        report = json.loads(self.s.run(self.s.exe("lumbrix-check.exe"),
                                       ["--registry", "--json", self.s.win_path(dat)], timeout=60).stdout)
        self.assertEqual(report["registry_view"], VIEW_JSON[THE_VIEW])
        self.assertEqual(sorted(d["key"] for d in report["dry_run"]),
                         sorted([self.user + "\\Both"] + [self.machine + "\\" + k for k in own_keys]))

        shutil.copy(self.s.exe("Lumbrix.exe"), folder / "Lumbrix.exe")
        self.assertEqual(self.s.run(folder / "Lumbrix.exe", cwd=folder, timeout=60).returncode, 0)
        self.assertEqual(self.subkeys(self.machine, OWN), [])
        if TWO_VIEWS:
            self.assertEqual(self.subkeys(self.machine, OTHER), ["Both", "OtherOnly"])
            self.assertEqual(self.s.reg_query(self.machine + "\\Both", "Planted", view=OTHER).text, OTHER)
        else:
            self.assertEqual(self.subkeys(self.machine, OTHER), [])
        self.assertEqual([self.subkeys(self.user, view) for view in VIEWS], [[], []])


if __name__ == "__main__":
    unittest.main()
