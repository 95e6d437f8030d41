"""Orvanta's test runs against the simulated modem driver, read from the driver's request
log (blocks, order, and the waits around the load, timed on the same clock as the log),
from the main window's movements and the pane's scrolling, and from the registry: the
automatic runs, and the manual mode driven through its dialogs and "&Test" menu."""
import struct
import time
import unittest

from harness import session_arch
from harness.lifecycle import slower
from orvanta_e2e import (CMD_ALL, CMD_MOVE, CMD_NOTHING, CMD_SCROLL, CMD_SETTINGS, DRIVER_NAME_FIELD,
                         DRIVER_NAME_TITLE, FLAG_DRIVER_ERROR, FLAG_EXECUTED, FLAG_NO_DRIVER, FLAG_SKIPPED, IDCANCEL,
                         IDOK, PANE_ID, SETTINGS_FIELDS, SETTINGS_TITLE, TEST_COMMANDS, TEST_MOVE, TEST_NOTHING,
                         TEST_SCROLL, VK_ESCAPE, OrvantaTestCase)

# "About 1000 ms" and "about 3 s", with room for a loaded machine.
WAIT_MS = (900, 3000)
NOTHING_MS = (2900, 5000)


def flags(outcome):
    return outcome["ScrollFlag"], outcome["MoveFlag"], outcome["NothingFlag"]


class AutomaticRunTest(OrvantaTestCase):
    def assertAbout(self, value, bounds, what):
        self.assertTrue(bounds[0] <= value <= bounds[1], "%s: %.0f ms, expected %s..%s" % ((what, value) + bounds))

    def test_default_run_scroll_then_move_each_between_start_and_stop_with_1000_ms_waits(self):
        watcher = self.watch(60000, item=PANE_ID)
        proc = self.start("/A", "/R", self.root, self.sim.name)
        self.assertEqual(self.wait_exit(proc, 60), 0)
        seen = self.collect(watcher)
        log = self.sim.log()
        self.assertEqual([(r.command, r.param2) for r in log], [
            (self.sim.CMD_START, TEST_SCROLL), (self.sim.CMD_STOP, TEST_SCROLL),
            (self.sim.CMD_START, TEST_MOVE), (self.sim.CMD_STOP, TEST_MOVE)])
        for record in log:
            start = record.command == self.sim.CMD_START
            self.assertEqual(len(record.raw), 36)
            self.assertEqual(struct.unpack("<8I", record.raw[:32]), (
                record.command, 4, 0, 0xFFFFFFFF, 1000 if start else 0, record.param2, 0, 0))
            self.assertEqual(record.payload, bytes(4))
        scroll_start, scroll_stop, move_start, move_stop = (r.time for r in log)

        # The pane starts scrolling about 1000 ms after the scroll start and is back at
        # its top at least about 1000 ms before the stop.
        lines = seen["line"]
        first_step = next(t for t, n in lines if n > 0)
        back_at_top = max(t for t, n in lines if n > 0)
        self.assertAbout(first_step - scroll_start, WAIT_MS, "scroll start to first step")
        self.assertGreaterEqual(scroll_stop - back_at_top, WAIT_MS[0])
        self.assertTrue(all(scroll_start < t < scroll_stop for t, n in lines if n > 0))
        self.assertEqual(lines[-1][1], 0, "the pane ends where it started")

        # The window moves about 1000 ms after the move start, is left at (10, 9),
        # and the stop follows about 1000 ms after the last placement.
        moves = [(t, x, y) for t, x, y in seen["pos"] if t > move_start]
        self.assertTrue(moves, "the main window never moved")
        self.assertTrue(all(t < scroll_stop or t > move_start for t, _x, _y in seen["pos"][1:]))
        self.assertAbout(moves[0][0] - move_start, WAIT_MS, "move start to first placement")
        self.assertAbout(move_stop - moves[-1][0], WAIT_MS, "last placement to move stop")
        self.assertEqual(moves[-1][1:], (10, 9))
        self.assertTrue(all(0 <= x <= 10 and 0 <= y <= 10 for _t, x, y in moves))
        self.assertLess(move_start - scroll_stop, WAIT_MS[0], "the move test follows the scroll test at once")

        self.assertEqual(self.outcome_from_registry(), {
            "ScrollFlag": 0, "ScrollResult": 0, "MoveFlag": 0, "MoveResult": 0,
            "NothingFlag": 1, "NothingResult": 0, "Running": 1})
        self.assertIsNotNone(seen["gone"], "the main window stayed after the run")

    def test_without_a_usable_driver_nothing_is_sent_and_all_flags_are_minus_1(self):
        for args in ([], ["nosuchdevice"]):
            with self.subTest(driver=args):
                self.sim.reset()
                self.assertEqual(self.run_orvanta("/A", "/R", self.root, *args), 0)
                self.assertEqual(self.requests(), [])
                self.assertNotIn("OPEN", [e.kind for e in self.sim.events()])
                self.assertEqual(flags(self.outcome_from_registry()), (FLAG_NO_DRIVER,) * 3)

    def test_with_every_test_deselected_the_device_is_opened_but_nothing_sent(self):
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/TM0", "/R", self.root, self.sim.name), 0)
        self.assertIn("OPEN", [e.kind for e in self.sim.events()], "the device was never tried")
        self.assertEqual(self.requests(), [])
        self.assertEqual(flags(self.outcome_from_registry()), (FLAG_SKIPPED,) * 3)

    def test_only_the_do_nothing_test_waits_about_3_s_between_start_and_stop(self):
        self.sim.script(Verdict_102=1)
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/TM0", "/N", "/R", self.root, self.sim.name), 0)
        log = self.sim.log()
        self.assertEqual(self.requests(), [("start", TEST_NOTHING), ("stop", TEST_NOTHING)])
        self.assertAbout(log[1].time - log[0].time, NOTHING_MS, "do-nothing start to stop")
        outcome = self.outcome_from_registry()
        self.assertEqual((flags(outcome), outcome["NothingResult"]), ((1, 1, 0), 1))

    def test_a_refused_do_nothing_start_is_stopped_at_once_and_again_3_s_later(self):
        self.sim.script(Status_Start_102=5)
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/TM0", "/N", "/R", self.root, self.sim.name), 0)
        log = self.sim.log()
        self.assertEqual(self.requests(), [("start", TEST_NOTHING), ("stop", TEST_NOTHING), ("stop", TEST_NOTHING)])
        self.assertLess(log[1].time - log[0].time, WAIT_MS[0], "the first stop comes at once")
        self.assertAbout(log[2].time - log[1].time, NOTHING_MS, "first to second stop")
        self.assertEqual(flags(self.outcome_from_registry()), (1, 1, FLAG_DRIVER_ERROR))

    def test_a_refused_scroll_start_is_minus_2_and_the_move_test_still_runs(self):
        self.sim.script(Status_Start_100=7, Verdict_101=3)
        self.assertEqual(self.run_orvanta("/A", "/R", self.root, self.sim.name), 0)
        self.assertEqual(self.requests(), [("start", TEST_SCROLL), ("start", TEST_MOVE), ("stop", TEST_MOVE)])
        outcome = self.outcome_from_registry()
        self.assertEqual((flags(outcome), outcome["MoveResult"]), ((FLAG_DRIVER_ERROR, 0, 1), 3))


class ManualModeTest(OrvantaTestCase):
    def finish(self, proc, main):
        self.s.wintool("close", main)
        self.assertEqual(self.wait_exit(proc), 0)

    def wait_idle(self, main, timeout=None):
        """Waits until the menu offers its commands again (the run has ended): 30 s, longer
        on a slower runtime, whose runs and looks at the menu both take longer."""
        if timeout is None:
            timeout = 30 * slower(session_arch())
        return self.s.wait_until(
            lambda: set(self.menu_states(main).values()) == {"enabled"}, timeout, interval=0.2,
            what="the Test menu enabled again")

    def test_driver_name_dialog_comes_back_after_each_wrong_name_and_keeps_the_third(self):
        proc = self.start("/R", self.root, "nosuchdevice1")
        main = self.main_window()
        # The name from the command line was tried first.
        dialog = self.dialog(DRIVER_NAME_TITLE)
        self.assertEqual(self.item(dialog, DRIVER_NAME_FIELD), "nosuchdevice1")
        for typed, shown_next in (("nosuchdevice2", "nosuchdevice2"), (self.sim.name, None)):
            self.s.wintool("settext", dialog, str(DRIVER_NAME_FIELD), typed)
            self.s.wintool("click", dialog, str(IDOK))
            self.wait_gone(dialog)
            if shown_next is None:
                break
            dialog = self.dialog(DRIVER_NAME_TITLE)
            self.assertEqual(self.item(dialog, DRIVER_NAME_FIELD), shown_next)
        self.assertIsNone(self.s.find_window(DRIVER_NAME_TITLE, wait_ms=1500))
        self.assertEqual(self.requests(), [], "nothing is sent before a test is chosen")
        self.s.wintool("command", main, str(CMD_MOVE))
        self.wait_requests(2)
        self.assertEqual(self.requests(), [("start", TEST_MOVE), ("stop", TEST_MOVE)])
        self.wait_idle(main)
        self.finish(proc, main)

    def test_cancelling_the_driver_name_dialog_ends_the_program_with_no_driver(self):
        path = self.result_file(bytes(28))
        proc = self.start("/R", self.root, "/F", self.file_arg(path))
        dialog = self.dialog(DRIVER_NAME_TITLE)
        self.s.wintool("click", dialog, str(IDCANCEL))
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.requests(), [])
        self.assertEqual(flags(self.outcome_from_registry()), (FLAG_NO_DRIVER,) * 3)
        self.assertEqual(self.outcome_from_registry()["Running"], 1)
        values = self.file_values(path)
        self.assertEqual((values[0],) + values[1::2], (1,) + (FLAG_NO_DRIVER,) * 3)

    def test_each_test_command_runs_its_test_with_the_menu_disabled_meanwhile(self):
        # Each look at the menu starts a program; on a slow runtime the scroll test
        # is made to last as much longer as that does, so it is still running.
        proc = self.start("/TS%d" % slower(session_arch()), "/R", self.root, self.sim.name)
        main = self.main_window()
        self.wait_idle(main)
        # Commands whose load keeps reading messages (the scroll test's timer): the
        # menu is looked at while the test runs.
        cases = [
            (CMD_SCROLL, [("start", TEST_SCROLL), ("stop", TEST_SCROLL)], (0, 1, 1)),
            (CMD_ALL, [("start", TEST_SCROLL), ("stop", TEST_SCROLL), ("start", TEST_MOVE), ("stop", TEST_MOVE)],
             (0, 0, 1)),
        ]
        for command, expected, expected_flags in cases:
            with self.subTest(command=command):
                self.sim.clear_log()
                self.s.wintool("command", main, str(command))
                self.wait_requests(1)
                time.sleep(1.3)  # past the wait that follows the start
                self.assertNotIn(("stop", TEST_SCROLL), self.requests())
                self.assertEqual(set(self.menu_states(main).values()), {"grayed"})
                self.wait_idle(main)
                self.assertEqual(self.requests(), expected)
                self.assertEqual(flags(self.outcome_from_registry()), expected_flags)

        # The move and do-nothing tests hold the window's thread from start to stop: a
        # look at the menu is answered only once the test has ended.
        for command, test_id, expected_flags in ((CMD_MOVE, TEST_MOVE, (1, 0, 1)),
                                                 (CMD_NOTHING, TEST_NOTHING, (1, 1, 0))):
            with self.subTest(command=command):
                self.sim.clear_log()
                self.s.wintool("command", main, str(command))
                self.wait_requests(1)
                self.assertEqual(self.requests(), [("start", test_id)])
                state = self.s.wintool("menustate", main, str(command), "--open")
                self.assertEqual(self.requests(), [("start", test_id), ("stop", test_id)])
                self.assertEqual(state, "enabled")
                self.assertEqual(flags(self.outcome_from_registry()), expected_flags)

        # "&All tests" after "&Do nothing test" runs scroll and move only.
        self.sim.clear_log()
        self.s.wintool("command", main, str(CMD_ALL))
        self.wait_requests(4, timeout=60)
        self.wait_idle(main)
        self.assertEqual([t for _c, t in self.requests()], [TEST_SCROLL, TEST_SCROLL, TEST_MOVE, TEST_MOVE])
        self.assertEqual(flags(self.outcome_from_registry()), (0, 0, 1))
        self.finish(proc, main)

    def test_settings_change_what_the_next_test_does(self):
        proc = self.start("/R", self.root, self.sim.name)
        main = self.main_window()
        self.wait_idle(main)
        for move_repeat, expect_moved in (("0", False), ("1", True)):
            with self.subTest(move_repeat=move_repeat):
                self.s.wintool("command", main, str(CMD_SETTINGS))
                dialog = self.dialog(SETTINGS_TITLE)
                self.s.wintool("settext", dialog, str(SETTINGS_FIELDS["move_repeat"]), move_repeat)
                self.press(dialog, VK_ESCAPE)
                self.wait_gone(dialog)
                self.sim.clear_log()
                watcher = self.watch(5000)
                self.s.wintool("command", main, str(CMD_MOVE))
                seen = self.collect(watcher)
                log = self.sim.log()
                self.assertEqual(self.requests(), [("start", TEST_MOVE), ("stop", TEST_MOVE)])
                moved = [p for p in seen["pos"] if log[0].time < p[0] < log[1].time]
                self.assertEqual(bool(moved), expect_moved, seen["pos"])
                if expect_moved:
                    self.assertEqual(moved[-1][1:], (10, 9))
                else:
                    self.assertLess(log[1].time - log[0].time, 2 * WAIT_MS[1])
                self.wait_idle(main)
        self.finish(proc, main)


if __name__ == "__main__":
    unittest.main()
