"""Lumbrix under Wine: a Lumbrix.dat beside the program makes a real program group with its
shortcuts through Wine's own Program Manager DDE server, closes the group's window when asked,
applies the file's registry clean-up rules, and ends with exit status 0 in every case."""
import os
import shutil
import unittest

from harness import session
from progman_e2e import CLOSE_WITHIN_MS, assert_group_window_closed, programs_dir, shortcut_target

HKCU_BASE = "HKEY_CURRENT_USER\\Software\\LumbrixE2E"
# Lumbrix's limits on the counts of Lumbrix.dat (lumbrix/core/config_limits.h).
MAX_RULES = 1000
MAX_VALUES_PER_RULE = 1000


class LumbrixSetupTest(unittest.TestCase):
    counter = 0

    @classmethod
    def tearDownClass(cls):
        session().reg_delete_key(HKCU_BASE)

    def setUp(self):
        self.s = session()
        LumbrixSetupTest.counter += 1
        self.tag = "%d-%d" % (os.getpid(), LumbrixSetupTest.counter)
        self.group = "Lumbrix E2E " + self.tag
        self.folder = self.s.temp_dir()
        shutil.copy(self.s.exe("Lumbrix.exe"), self.folder / "Lumbrix.exe")
        self.key = HKCU_BASE + "\\" + self.tag
        self.addCleanup(self.s.reg_delete_key, self.key)
        self.addCleanup(self.s.close_windows_titled, self.group)
        self.addCleanup(lambda: shutil.rmtree(self.group_dir(), ignore_errors=True))

    # ---- helpers ----------------------------------------------------------

    def programs_dir(self):
        return programs_dir(self.s)

    def group_dir(self):
        return self.programs_dir() / self.group

    def write_config(self, display_folder=None, items=(), cleanup=True, count=None):
        lines = ["; written by the end-to-end test", "[Program Group]", "FoldName=" + self.group, "[FoldItem]"]
        if display_folder is not None:
            lines.append("DisplayFolder=%d" % display_folder)
        lines.append("NumOfFoldItem=%d" % (len(items) if count is None else count))
        lines += ["%d=%s" % (i, item) for i, item in enumerate(items)]
        if cleanup:
            start = self.key.split("\\", 1)[1]
            lines += ["[Del_Registry]", "Del_RegNum=1", "[Del_Registry_0]", "Del_RootKey=HKEY_CURRENT_USER",
                      "Del_StartKey=" + start, "Del_CheckParentKey=Old", "Del_DoubleCheck=0", "Del_Type=3"]
        (self.folder / "Lumbrix.dat").write_text("\r\n".join(lines) + "\r\n", encoding="cp1252")

    def add_cleanup_keys(self):
        self.s.reg_add(self.key + "\\Old", "Stale", "REG_SZ", "left by an older version")
        self.s.reg_add(self.key + "\\Keep", "Current", "REG_SZ", "still needed")

    def run_lumbrix(self):
        result = self.s.run(self.folder / "Lumbrix.exe", cwd=self.folder, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        return result

    def assert_group_window_closed(self):
        assert_group_window_closed(self.s, self.group)

    def assert_no_message_box(self):
        titles = [w["title"] for w in self.s.windows()]
        self.assertNotIn("Lumbrix", titles)

    # ---- cases ------------------------------------------------------------

    def test_group_and_shortcuts_made_window_closed_and_stale_key_removed(self):
        self.write_config(display_folder=0, items=["C:\\windows\\notepad.exe,Notepad",
                                                   "C:\\windows\\regedit.exe,Registry Editor"])
        self.add_cleanup_keys()
        self.run_lumbrix()

        links = sorted(p.name for p in self.group_dir().iterdir())
        self.assertEqual(links, ["Notepad.lnk", "Registry Editor.lnk"])
        self.assertEqual(shortcut_target(self.group_dir() / "Notepad.lnk").lower(), "c:\\windows\\notepad.exe")
        self.assertEqual(shortcut_target(self.group_dir() / "Registry Editor.lnk").lower(),
                         "c:\\windows\\regedit.exe")
        # DisplayFolder 0: the window the shell opened for the group was asked to close.
        self.assert_group_window_closed()
        # The clean-up rule removed the stale key and nothing else.
        self.assertIsNone(self.s.reg_query(self.key + "\\Old"))
        self.assertEqual(self.s.reg_query(self.key).subkeys, ["Keep"])
        self.assert_no_message_box()

    def test_window_of_a_group_without_items_is_closed_though_it_opens_late(self):
        # With no items ExitProgman follows CreateGroup at once, before the shell has opened
        # the group's window: a single immediate look would miss it.
        self.write_config(display_folder=0, count=-1, cleanup=False)
        self.run_lumbrix()
        self.assertTrue(self.group_dir().is_dir())
        self.assertEqual(list(self.group_dir().iterdir()), [])
        self.assert_group_window_closed()

    def test_group_window_left_open_when_display_folder_is_absent(self):
        self.write_config(items=["C:\\windows\\notepad.exe,Notepad"], cleanup=False)
        self.run_lumbrix()
        self.assertTrue((self.group_dir() / "Notepad.lnk").is_file())
        hwnd = self.s.find_window(self.group, wait_ms=5000)
        self.assertIsNotNone(hwnd, "the group's window should be open")
        # Still open well after a closed one would have gone.
        still = self.s.wintool_run("wait-gone", hwnd, str(CLOSE_WITHIN_MS), timeout=60)
        self.assertNotEqual(still.returncode, 0, "the group's window closed by itself")
        self.assertEqual(self.s.close_windows_titled(self.group), 1)

    def test_item_list_ends_at_a_missing_item(self):
        # Three declared, item 1 missing: only item 0 is made; item 2 is never read.
        self.write_config(display_folder=0, items=["C:\\windows\\notepad.exe,First", "NULL",
                                                   "C:\\windows\\regedit.exe,Third"], cleanup=False)
        self.run_lumbrix()
        self.assertEqual(sorted(p.name for p in self.group_dir().iterdir()), ["First.lnk"])

    def test_item_too_long_for_a_command_is_left_out_whole(self):
        # "[AddItem(C:\\windows\\notepad.exe,<240 characters>)]" does not fit 255 characters:
        # that item is not sent at all (no shortcut with a cut name); the next one is.
        self.write_config(display_folder=0, items=["C:\\windows\\notepad.exe," + "N" * 240,
                                                   "C:\\windows\\regedit.exe,Second"], cleanup=False)
        self.run_lumbrix()
        self.assertEqual(sorted(p.name for p in self.group_dir().iterdir()), ["Second.lnk"])

    def test_a_parenthesis_outside_quotes_loses_the_item_as_lumbrix_check_says(self):
        # Lumbrix sends the item as it stands; the shell ends an unquoted argument at '(' and
        # refuses the AddItem, while the same path in quotes makes its shortcut.
        programs = self.folder / "Acme (x86)"
        programs.mkdir()
        shutil.copy(self.s.exe("Lumbrix.exe"), programs / "tool.exe")
        tool = self.s.win_path(programs / "tool.exe")
        self.write_config(display_folder=0, items=[tool + ",Unquoted", '"%s",Quoted' % tool], cleanup=False)
        dat = self.s.win_path(self.folder / "Lumbrix.dat")
        check = self.s.run(self.s.exe("lumbrix-check.exe"), [dat], timeout=60)
        self.assertEqual(check.returncode, 2, check.stdout)
        self.assertEqual([line[len(dat):] for line in check.stdout.splitlines() if line.startswith(dat)],
                         [":7: error: the program of item 0 holds '(' outside quotes: the shell ends an unquoted "
                          "argument there, at \"%s\", and refuses the AddItem; put the path in double quotes "
                          "[item-parenthesis]" % tool.split(" (", 1)[0]])
        self.run_lumbrix()
        self.assertEqual(sorted(p.name for p in self.group_dir().iterdir()), ["Quoted.lnk"])

    def test_counts_of_2147483647_end_promptly_and_the_rules_within_the_limit_apply(self):
        # Del_RegNum and Del_ItemNum far beyond any real file: Lumbrix runs the rules up to its
        # limit (the missing sections between read as defaults and delete nothing), deletes the
        # values up to its limit, and ends in seconds with every rule within the limit applied.
        start = self.key.split("\\", 1)[1]
        self.add_cleanup_keys()
        self.s.reg_add(self.key + "\\Keep", "Obsolete", "REG_SZ", "named by the rule")
        self.s.reg_add(self.key + "\\Last", "Marker", "REG_SZ", "the last rule within the limit")
        self.s.reg_add(self.key + "\\Beyond", "Marker", "REG_SZ", "the first rule beyond it")

        def rule(n, lines):
            return ["[Del_Registry_%d]" % n, "Del_RootKey=HKEY_CURRENT_USER", "Del_StartKey=" + start,
                    "Del_DoubleCheck=0"] + lines

        lines = ["[Del_Registry]", "Del_RegNum=2147483647"]
        lines += rule(0, ["Del_CheckParentKey=Old", "Del_Type=3"])
        lines += rule(1, ["Del_CheckParentKey=Keep", "Del_Type=1", "Del_ItemNum=2147483647",
                          "Del_Item0=Obsolete", "Del_Item%d=Current" % MAX_VALUES_PER_RULE])
        lines += rule(MAX_RULES - 1, ["Del_CheckParentKey=Last", "Del_Type=3"])
        lines += rule(MAX_RULES, ["Del_CheckParentKey=Beyond", "Del_Type=3"])
        (self.folder / "Lumbrix.dat").write_text("\r\n".join(lines) + "\r\n", encoding="cp1252")

        # run_lumbrix fails when Lumbrix has not ended within its time-out: unbounded counts
        # keep it busy for hours. How long a run at the limits takes is in the benchmark.
        self.run_lumbrix()

        self.assertEqual(sorted(self.s.reg_query(self.key).subkeys), ["Beyond", "Keep"])
        self.assertEqual(sorted(self.s.reg_query(self.key + "\\Keep").values), ["Current"])
        self.assert_no_message_box()

    def test_no_configuration_file_changes_nothing_and_exits_0(self):
        self.add_cleanup_keys()
        before = sorted(p.name for p in self.programs_dir().iterdir())
        self.run_lumbrix()
        self.assertEqual(sorted(p.name for p in self.programs_dir().iterdir()), before)
        self.assertEqual(sorted(self.s.reg_query(self.key).subkeys), ["Keep", "Old"])
        self.assert_no_message_box()


if __name__ == "__main__":
    unittest.main()
