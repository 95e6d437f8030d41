"""Orvanta's three dialogs as a user meets them, read and driven through their control
identifiers: the result dialog's texts for each kind of outcome, the settings dialog's
keys and buttons, and the driver-name dialog's limit of 39 characters; and the stock
file dialogs of the framework, whose DLL is loaded only when one is asked for, and
whose absence costs the program nothing but the dialog."""
import time
import unittest

from harness.wine import WINE_DLL_OVERRIDES
from orvanta_e2e import ManualOrvantaTestCase
from orvanta_e2e import (BLANK, COMM_ERROR, DRIVER_NAME_FIELD, DRIVER_NAME_TITLE, EXECUTED, IDCANCEL, IDOK,
                         NO_DRIVER, RESULT_TITLE, SETTINGS_FIELDS, SETTINGS_TITLE, TEST_MOVE, TEST_NOTHING,
                         TEST_SCROLL, VK_ESCAPE, VK_RETURN, CMD_SETTINGS, OrvantaTestCase, verdict_text)


class ResultDialogTest(OrvantaTestCase):
    def test_no_driver_shows_it_for_all_three_tests_with_blank_results(self):
        proc = self.start("/A")
        dialog, texts = self.result_dialog()
        self.assertEqual(texts, {"scroll_flag": NO_DRIVER, "move_flag": NO_DRIVER, "nothing_flag": NO_DRIVER,
                                 "scroll_result": BLANK, "move_result": BLANK, "nothing_result": BLANK})
        # The frame of the dialog: its caption, its three groups, and no visible button.
        self.assertEqual(self.s.wintool("text", dialog), RESULT_TITLE)
        self.assertEqual([self.item(dialog, g) for g in (1010, 1009, 1012)],
                         ["Scroll test :", "Move test :", "Do nothing test :"])
        for button in (IDOK, IDCANCEL):
            self.assertEqual(self._visible(dialog, button), "0")
        # The caption's close button dismisses it.
        self.s.wintool("syscommand", dialog, str(0xF060))
        self.wait_gone(dialog)
        self.assertEqual(self.wait_exit(proc), 0)

    def _visible(self, dialog, control_id):
        for line in self.s.wintool("children", dialog).splitlines():
            fields = line.split("\t")
            if int(fields[1]) == control_id:
                return fields[2]
        self.fail("no control %d" % control_id)

    def test_refused_executed_and_chained_tests_each_get_their_own_texts(self):
        # The scroll start is refused; the move test still runs, and the selected
        # do-nothing test runs after it.
        self.sim.script(Status_Start_100=5, Verdict_101=1, Verdict_102=3)
        proc = self.start("/A", "/N", self.sim.name)
        dialog, texts = self.result_dialog(wait_ms=30000)
        self.assertEqual(texts, {
            "scroll_flag": COMM_ERROR, "scroll_result": BLANK,
            "move_flag": EXECUTED, "move_result": verdict_text(1),
            "nothing_flag": EXECUTED, "nothing_result": verdict_text(3)})
        self.dismiss_result_dialog(dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        # A refused scroll start gets no stop request.
        self.assertEqual(self.requests(), [("start", TEST_SCROLL),
                                           ("start", TEST_MOVE), ("stop", TEST_MOVE),
                                           ("start", TEST_NOTHING), ("stop", TEST_NOTHING)])

    def test_executed_scroll_test_and_skipped_others(self):
        self.sim.script(Verdict_100=3)
        proc = self.start("/A", "/TM0", self.sim.name)
        dialog, texts = self.result_dialog(wait_ms=30000)
        self.assertEqual(texts, {
            "scroll_flag": EXECUTED, "scroll_result": verdict_text(3),
            "move_flag": "Skipped ", "move_result": BLANK,
            "nothing_flag": "Skipped ", "nothing_result": BLANK})
        self.dismiss_result_dialog(dialog)
        self.assertEqual(self.wait_exit(proc), 0)


class SettingsDialogTest(ManualOrvantaTestCase):
    def open_settings(self):
        self.s.wintool("command", self.main, str(CMD_SETTINGS))
        return self.dialog(SETTINGS_TITLE)

    def fields(self, dialog):
        return {name: self.item(dialog, cid) for name, cid in SETTINGS_FIELDS.items()}

    def fill(self, dialog, **values):
        for name, text in values.items():
            self.s.wintool("settext", dialog, str(SETTINGS_FIELDS[name]), text)

    def test_it_shows_the_current_counts_and_speeds_with_the_move_speed_hidden(self):
        dialog = self.open_settings()
        self.assertEqual(self.fields(dialog),
                         {"scroll_repeat": "1", "move_repeat": "2", "scroll_speed": "1", "move_speed": "20"})
        shown = {}
        for line in self.s.wintool("children", dialog).splitlines():
            _hwnd, cid, visible, _cls, text = line.split("\t")
            shown[int(cid), text] = visible == "1"
        self.assertFalse(shown[SETTINGS_FIELDS["move_speed"], ""])
        self.assertFalse(shown[IDOK, "OK"], "the real OK button is hidden")
        self.assertTrue(shown[IDCANCEL, "Ok"], "the visible button labelled Ok is Cancel")
        self.press(dialog, VK_ESCAPE)
        self.wait_gone(dialog)

    def test_enter_keeps_the_dialog_open_and_every_way_out_stores_the_four_fields(self):
        dialog = self.open_settings()
        self.fill(dialog, scroll_repeat="3")
        self.press(dialog, VK_RETURN)
        time.sleep(1)
        self.assertEqual(self.s.wintool("visible", dialog), "1", "Enter closed the settings dialog")
        self.assertEqual(self.item(dialog, SETTINGS_FIELDS["scroll_repeat"]), "3")

        ways = {
            "Escape": lambda d: self.press(d, VK_ESCAPE),
            "Ok": lambda d: self.s.wintool("click", d, str(IDCANCEL)),
            "close button": lambda d: self.s.wintool("syscommand", d, str(0xF060)),
        }
        entries = [
            {"scroll_repeat": "3", "move_repeat": "", "scroll_speed": "2", "move_speed": "33"},
            {"scroll_repeat": "4", "move_repeat": "5", "scroll_speed": "007", "move_speed": "0"},
            {"scroll_repeat": "1", "move_repeat": "2", "scroll_speed": "1", "move_speed": "20"},
        ]
        for (way, leave), entry in zip(ways.items(), entries):
            with self.subTest(way=way):
                self.fill(dialog, **entry)
                leave(dialog)
                self.wait_gone(dialog)
                dialog = self.open_settings()
                # Stored as decimal integers: an empty field is 0, leading zeros go.
                expected = {k: str(int(v or "0")) for k, v in entry.items()}
                self.assertEqual(self.fields(dialog), expected)
        self.press(dialog, VK_ESCAPE)
        self.wait_gone(dialog)


class DriverNameDialogTest(OrvantaTestCase):
    def test_a_long_name_is_cut_to_its_first_39_characters(self):
        proc = self.start("/R", self.root)
        dialog = self.dialog(DRIVER_NAME_TITLE)
        self.assertEqual(self.item(dialog, DRIVER_NAME_FIELD), "")
        name = "".join(chr(ord("a") + i % 26) for i in range(50))
        self.s.wintool("settext", dialog, str(DRIVER_NAME_FIELD), name)
        self.s.wintool("click", dialog, str(IDOK))
        self.wait_gone(dialog)
        # No such device: the dialog comes again, holding the name as it was stored.
        dialog = self.dialog(DRIVER_NAME_TITLE)
        self.assertEqual(self.item(dialog, DRIVER_NAME_FIELD), name[:39])
        self.press(dialog, VK_ESCAPE)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.requests(), [])


# The framework's stock commands (framework_ids.h), which the accelerators issue.
ID_FILE_OPEN, ID_FILE_SAVE = 0xE101, 0xE103
# The file name box of the common file dialog (dlgs.h: cmb13).
FILE_NAME_BOX = 0x47C
# The first file dialog of a run loads its DLLs (shell32, ole32, ...): slow under emulation.
FILE_DIALOG_WAIT_MS = 60000


class FileDialogTest(ManualOrvantaTestCase):
    def test_save_asks_for_a_name_and_the_document_is_written_there(self):
        self.s.wintool("command", self.main, str(ID_FILE_SAVE))
        dialog = self.dialog("Save As", wait_ms=FILE_DIALOG_WAIT_MS)
        target = self.dir / "saved.doc"
        self.s.wintool("settext", dialog, str(FILE_NAME_BOX), self.s.c_path(self.dir) + "\\saved.doc")
        self.s.wintool("click", dialog, str(IDOK))
        self.wait_gone(dialog)
        self.s.wait_until(target.exists, 10, what="the saved document")
        # The program goes on as before: its own dialogs still come.
        self.s.wintool("command", self.main, str(CMD_SETTINGS))
        self.press(self.dialog(SETTINGS_TITLE), VK_ESCAPE)

    def test_open_comes_again_after_a_cancel(self):
        for _ in range(2):
            self.s.wintool("command", self.main, str(ID_FILE_OPEN))
            dialog = self.dialog("Open", wait_ms=FILE_DIALOG_WAIT_MS)
            self.press(dialog, VK_ESCAPE)
            self.wait_gone(dialog)
        self.assertTrue(self.proc.running)


class WithoutCommonDialogsTest(OrvantaTestCase):
    """The common dialogs' DLL cannot be loaded (Wine disables it): the program starts and
    runs all the same, and asking for a file dialog shows nothing and changes nothing."""

    def test_a_run_needs_no_file_dialog_and_a_missing_one_is_a_cancel(self):
        proc = self.s.start(self.s.exe("Orvanta.exe"), ["/R", self.root, self.sim.name],
                            env={"WINEDLLOVERRIDES": WINE_DLL_OVERRIDES + ";comdlg32=d"})
        self.addCleanup(self._end, proc)
        main = self.main_window()
        file_dialogs = lambda: {w["hwnd"] for w in self.s.windows() if w["title"] in ("Save As", "Open")}
        before = file_dialogs()
        for command in (ID_FILE_SAVE, ID_FILE_OPEN):
            self.s.wintool("command", main, str(command))
        # The commands were handled in turn before the settings command that follows them.
        self.s.wintool("command", main, str(CMD_SETTINGS))
        settings = self.dialog(SETTINGS_TITLE, wait_ms=FILE_DIALOG_WAIT_MS)
        self.assertEqual(file_dialogs() - before, set(), "a file dialog came up")
        self.press(settings, VK_ESCAPE)
        self.wait_gone(settings)
        self.assertEqual(list(self.dir.iterdir()), [])
        self.s.wintool_run("close", main)
        self.assertEqual(self.wait_exit(proc), 0)


if __name__ == "__main__":
    unittest.main()
