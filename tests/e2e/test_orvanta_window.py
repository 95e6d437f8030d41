"""Orvanta's main window under Wine on the session's 1024 x 768 screen: how it starts with
and without arguments, where the window stands, the text pane and its text, what resizing
does to it, and how the window may (manual mode) or may not (automatic mode) be closed."""
import time
import unittest

from orvanta_e2e import ManualOrvantaTestCase
from orvanta_e2e import (CMD_SCROLL, DRIVER_NAME_FIELD, DRIVER_NAME_TITLE, IDCANCEL, NO_DRIVER, PANE_ID,
                         SC_CLOSE, SC_MAXIMIZE, SC_RESTORE, TEST_MOVE, TEST_SCROLL, VK_F4, OrvantaTestCase,
                         pane_text)


class StartTest(OrvantaTestCase):
    def test_without_arguments_manual_mode_asks_for_the_driver_over_its_main_window(self):
        proc = self.start()
        main = self.main_window()
        self.assertEqual(self.s.wintool("visible", main), "1")
        dialog = self.dialog(DRIVER_NAME_TITLE)
        self.assertEqual(self.item(dialog, DRIVER_NAME_FIELD), "")
        # Giving up ends the program by itself: the dialog sink (the default) reports it.
        self.s.wintool("click", dialog, str(IDCANCEL))
        result, texts = self.result_dialog()
        self.assertEqual(texts["scroll_flag"], NO_DRIVER)
        self.dismiss_result_dialog(result)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.requests(), [])

    def test_with_a_driver_name_manual_mode_shows_the_window_with_its_test_menu(self):
        proc = self.start(self.sim.name)
        main = self.main_window()
        self.assertEqual(self.s.wintool("visible", main), "1")
        self.assertEqual(self.s.wintool("text", main), "Orvanta")
        self.assertIsNone(self.s.find_window(DRIVER_NAME_TITLE, wait_ms=1000))
        self.assertEqual(self.menu_states(main, [CMD_SCROLL]), {CMD_SCROLL: "enabled"})
        self.s.wintool("close", main)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.requests(), [], "no test runs by itself in manual mode")

    def test_automatic_mode_runs_and_ends_by_itself_with_status_0(self):
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/R", self.root, self.sim.name), 0)
        self.assertEqual(self.requests(), [("start", TEST_MOVE), ("stop", TEST_MOVE)])


class GeometryTest(ManualOrvantaTestCase):
    def pane(self):
        for line in self.s.wintool("children", self.main).splitlines():
            hwnd, control_id, _visible, cls = line.split("\t")[:4]
            if int(control_id) == PANE_ID:
                self.assertEqual(cls.lower(), "edit")
                return hwnd
        self.fail("the main window has no control %d" % PANE_ID)

    def view(self):
        for line in self.s.wintool("children", self.main).splitlines():
            hwnd, control_id = line.split("\t")[:2]
            if int(control_id) != PANE_ID:
                return hwnd
        self.fail("the main window has no view")

    def test_main_window_stands_10_pixels_inside_every_screen_edge(self):
        self.assertEqual(self.s.wintool("screen"), "1024 768")
        left, top, right, bottom = self.rect(self.main)
        self.assertEqual((left, top, right - left, bottom - top), (10, 10, 1004, 748))

    def test_pane_holds_the_900_entries_without_a_line_break_wrapped_into_lines(self):
        text = self.item(self.main, PANE_ID)
        self.assertEqual(len(text), 11590)
        self.assertEqual(text, pane_text())
        self.assertNotIn("\n", text)
        self.assertTrue(text.startswith(" TESTING0   TESTING1 ") and text.endswith(" TESTING899  "))
        lines = int(self.s.wintool("linecount", self.main, str(PANE_ID)))
        self.assertGreater(lines, 15, "the pane must wrap its one long line into many")
        self.assertEqual(self.s.wintool("firstline", self.main, str(PANE_ID)), "0")

    def test_resizing_the_frame_sizes_the_view_and_leaves_the_pane_alone(self):
        pane, view = self.pane(), self.view()
        pane_before, view_before = self.rect(pane), self.rect(view)
        size = lambda r: (r[2] - r[0], r[3] - r[1])
        self.s.wintool("syscommand", self.main, str(SC_MAXIMIZE))
        self.s.wait_until(lambda: size(self.rect(view)) != size(view_before), 10, what="the view resized")
        frame = self.rect(self.main)
        self.assertGreater(size(frame)[0], 1004)
        self.assertEqual(size(self.rect(pane)), size(pane_before))
        self.s.wintool("syscommand", self.main, str(SC_RESTORE))
        self.s.wait_until(lambda: self.rect(self.main) == (10, 10, 1014, 758), 10, what="the frame restored")
        self.assertEqual(self.rect(pane), pane_before)
        self.assertEqual(self.rect(view), view_before)


class CloseTest(OrvantaTestCase):
    # How a user closes a window: the caption's close button (WM_SYSCOMMAND SC_CLOSE),
    # Alt+F4 on the keyboard, or a close request from outside (WM_CLOSE).
    WAYS = {
        "close button": lambda t, hwnd: t.s.wintool("syscommand", hwnd, str(SC_CLOSE)),
        "Alt+F4": lambda t, hwnd: t.press(hwnd, VK_F4, "--alt"),
        "WM_CLOSE": lambda t, hwnd: t.s.wintool("close", hwnd),
    }

    def test_manual_mode_every_way_of_closing_ends_the_program_with_status_0(self):
        for way, close in self.WAYS.items():
            with self.subTest(way=way):
                proc = self.start("/R", self.root, self.sim.name)
                main = self.main_window()
                time.sleep(0.3)  # past the first paint
                close(self, main)
                self.assertEqual(self.wait_exit(proc, 15), 0)

    def test_automatic_mode_ignores_every_way_of_closing_and_finishes_its_run(self):
        proc = self.start("/A", "/R", self.root, self.sim.name)
        main = self.main_window()
        self.wait_requests(1)
        time.sleep(1.3)  # inside the scroll test's stepping, while the window reads its messages
        for close in self.WAYS.values():
            close(self, main)
        time.sleep(0.5)
        self.assertTrue(proc.running, "a close request ended the automatic run")
        self.assertEqual(self.wait_exit(proc, 60), 0)
        self.assertEqual(self.requests(), [("start", TEST_SCROLL), ("stop", TEST_SCROLL),
                                           ("start", TEST_MOVE), ("stop", TEST_MOVE)])
        self.assertEqual(self.outcome_from_registry()["Running"], 1)


if __name__ == "__main__":
    unittest.main()
