"""The test harness's own tools against Wine: what other end-to-end tests read through
wintool (windows, controls, menus, keys, registry) must be what a Windows program sees."""
import os
import signal
import struct
import time
import unittest
from pathlib import Path

from harness import HarnessTimeout, SessionHung, session, session_arch
from harness.core import read_state, write_state
from harness.health import is_wineserver, prefix_processes
from harness.wine import driver_arch, runs_on_64_bit_windows

TEST_KEY = "HKCU\\Software\\E2EHarnessSelfTest"
WINDOW_TITLE = "E2E harness test window"
EDIT, BUTTON, LABEL = 2001, 2002, 2003
MENU_ENABLED, MENU_DISABLED, MENU_GRAYED = 1001, 1002, 1003


# Per architecture: the machine type in the PE header of its images, and what Windows
# calls the processor.
PE_MACHINE = {"x86_64": 0x8664, "i686": 0x014C}
PROCESSOR = {"x86_64": "AMD64", "i686": "x86"}


def expected_wow64(arch):
    """What IsWow64Process says of a program of `arch` here: TRUE only for a 32-bit
    program on a 64-bit system."""
    return "1" if arch == "i686" and runs_on_64_bit_windows(arch) else "0"


def pe_machine(path):
    data = path.read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, header + 4)[0]


class ArchitectureTest(unittest.TestCase):
    """The session is the one of E2E_ARCH: programs of that architecture on the system they
    run on here. On a 64-bit system (x86_64, or i686 under WoW64): a 64-bit prefix, the
    64-bit simulated driver, and a 32-bit program running as a WoW64 process. Emulated
    i686: a 32-bit prefix and the 32-bit driver."""

    def test_programs_driver_and_prefix_are_of_the_runs_architecture(self):
        s = session()
        arch = session_arch()
        self.assertEqual(s.arch, arch)
        for name in ("Orvanta.exe", "Lumbrix.exe", "wintool.exe"):
            with self.subTest(program=name):
                self.assertEqual(pe_machine(s.exe(name)), PE_MACHINE[arch])
        system = driver_arch(arch)
        loaded = s.drive_c / "windows" / "system32" / "drivers" / (s.modemsim.name + ".sys")
        self.assertEqual(pe_machine(loaded), PE_MACHINE[system])
        self.assertEqual(loaded.read_bytes(), (s.repo / "dist" / system / "modemsim.sys").read_bytes())
        self.assertEqual((s.drive_c / "windows" / "syswow64").is_dir(), system == "x86_64")
        self.assertEqual(s.wintool("wow64", "self"), expected_wow64(arch))
        shown = s.run("cmd", ["/c", "echo", "%PROCESSOR_ARCHITECTURE%"]).check().stdout.strip()
        self.assertEqual(shown, PROCESSOR[system], "the system's own command interpreter")

    def test_orvanta_itself_runs_as_a_process_of_the_runs_architecture(self):
        s = session()
        arch = session_arch()
        proc = s.start(s.exe("Orvanta.exe"), [s.modemsim.name])
        self.addCleanup(proc.kill)
        hwnd = s.find_window("Orvanta", wait_ms=15000)
        self.assertIsNotNone(hwnd, "Orvanta's main window did not appear: %s" % proc.stderr)
        self.assertEqual(s.wintool("wow64", s.wintool("pid", hwnd)), expected_wow64(arch))
        s.wintool("close", hwnd)
        self.assertEqual(proc.wait(30), 0, "Orvanta (%s) did not end when its window was closed" % arch)


class RegistryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = session()

    def setUp(self):
        self.s.reg_delete_key(TEST_KEY)
        self.addCleanup(self.s.reg_delete_key, TEST_KEY)

    def test_values_written_read_back_as_wines_own_reg_tool_sees_them(self):
        rows = [
            ("Dword", "REG_DWORD", 0xFFFFFFFE, bytes.fromhex("feffffff"), "0xfffffffe"),
            ("Text", "REG_SZ", "Hello world", b"Hello world\0", "Hello world"),
            ("Blob", "REG_BINARY", bytes.fromhex("00ff10"), bytes.fromhex("00ff10"), "00FF10"),
            ("Multi", "REG_MULTI_SZ", ["a", "bc"], b"a\0bc\0\0", "a\\0bc"),
            # (Wine's reg.exe prints REG_QWORD data as "(null)".)
            ("Qword", "REG_QWORD", 1 << 40, struct.pack("<Q", 1 << 40), "REG_QWORD"),
        ]
        for name, type_name, data, stored, reg_exe_text in rows:
            with self.subTest(name):
                self.s.reg_add(TEST_KEY, name, type_name, data)
                value = self.s.reg_query(TEST_KEY, name)
                self.assertEqual((value.type, value.data), (type_name, stored))
                listing = self.s.run("reg", ["query", TEST_KEY, "/v", name]).check().stdout
                self.assertIn(type_name, listing)
                self.assertIn(reg_exe_text, listing)
        key = self.s.reg_query(TEST_KEY)
        self.assertEqual(sorted(key.values), sorted(r[0] for r in rows))
        self.assertEqual(self.s.reg_query(TEST_KEY, "Dword").int32, -2)
        self.assertEqual(self.s.reg_query(TEST_KEY, "Text").text, "Hello world")

    def test_missing_keys_and_values_read_as_none_and_delete_key_is_recursive(self):
        self.assertIsNone(self.s.reg_query(TEST_KEY))
        self.assertIsNone(self.s.reg_query(TEST_KEY, "Nothing"))
        self.s.run("reg", ["add", TEST_KEY + "\\Sub\\Deeper", "/v", "X", "/t", "REG_SZ", "/d", "y", "/f"]).check()
        self.assertEqual(self.s.reg_query(TEST_KEY).subkeys, ["Sub"])
        self.assertIsNone(self.s.reg_query(TEST_KEY, "Nothing"))
        self.s.reg_delete_key(TEST_KEY)
        self.assertIsNone(self.s.reg_query(TEST_KEY))

    def test_crash_dialog_is_off_in_the_session(self):
        self.assertEqual(self.s.reg_query("HKCU\\Software\\Wine\\WineDbg", "ShowCrashDialog").dword, 0)

    def test_top_level_windows_are_unmanaged_in_the_session(self):
        # Without a window manager Wine waits 2 s for each managed window that is hidden.
        self.assertEqual(self.s.reg_query("HKCU\\Software\\Wine\\X11 Driver", "Managed").text, "N")


class WindowToolTest(unittest.TestCase):
    """wintool against a window of another process with a known menu and controls."""

    @classmethod
    def setUpClass(cls):
        cls.s = session()

    def setUp(self):
        self.proc = self.s.start(self.s.exe("wintool.exe"), ["testwindow", WINDOW_TITLE])
        self.addCleanup(self.proc.kill)
        self.hwnd = self.s.find_window(WINDOW_TITLE, wait_ms=15000)
        self.assertIsNotNone(self.hwnd, "the test window did not appear: %s" % self.proc.stderr)
        self.s.wait_until(lambda: "ready" in self.proc.stdout, 10, what="test window ready")

    def reported(self, line, timeout=10):
        self.s.wait_until(lambda: line in self.proc.stdout.splitlines(), timeout,
                          what="%r from the test window (got %r)" % (line, self.proc.stdout))

    def test_reading_texts_geometry_and_edit_state(self):
        w = self.s.wintool
        self.assertEqual(w("text", self.hwnd), WINDOW_TITLE)
        self.assertEqual(w("item", self.hwnd, str(LABEL)), "Label text")
        self.assertEqual(w("class", self.hwnd), "WintoolTestWindow")
        self.assertEqual(w("visible", self.hwnd), "1")
        left, top, right, bottom = map(int, w("rect", self.hwnd).split())
        self.assertEqual((left, top, right - left, bottom - top), (40, 30, 500, 400))
        cl, ct, cr, cb = map(int, w("client", self.hwnd).split())
        self.assertEqual((cl, ct), (0, 0))
        self.assertTrue(0 < cr < 500 and 0 < cb < 400)
        self.assertEqual(w("linecount", self.hwnd, str(EDIT)), "101")
        self.assertEqual(w("firstline", self.hwnd, str(EDIT)), "0")
        self.s.wintool("settext", self.hwnd, str(EDIT), "one\r\ntwo")
        self.assertEqual(w("item", self.hwnd, str(EDIT)), "one\r\ntwo")
        self.assertEqual(w("linecount", self.hwnd, str(EDIT)), "2")
        children = w("children", self.hwnd).splitlines()
        self.assertEqual(sorted(int(line.split("\t")[1]) for line in children), [EDIT, BUTTON, LABEL])

    def test_menu_states_are_read_from_the_owning_process(self):
        for command, state in ((MENU_ENABLED, "enabled"), (MENU_DISABLED, "disabled"), (MENU_GRAYED, "grayed")):
            with self.subTest(command=command):
                self.assertEqual(self.s.wintool("menustate", self.hwnd, str(command)), state)
        result = self.s.wintool_run("menustate", self.hwnd, "4242")
        self.assertEqual(result.returncode, 3)

    def test_commands_clicks_keys_and_close_reach_the_window(self):
        self.s.wintool("command", self.hwnd, str(MENU_ENABLED))
        self.reported("command %d 0" % MENU_ENABLED)
        self.s.wintool("click", self.hwnd, str(BUTTON))
        self.reported("command %d 0" % BUTTON)  # BN_CLICKED
        self.s.wintool("foreground", self.hwnd)
        self.s.wintool("key", self.hwnd, "0x41", "--ctrl")
        self.reported("key 65 ctrl=1 alt=0 shift=0")
        self.s.wintool("key", self.hwnd, "0x42", "--post")
        self.reported("key 66 ctrl=0 alt=0 shift=0")
        self.s.wintool("syscommand", self.hwnd, "0xF120")  # SC_RESTORE
        self.reported("syscommand 0xf120")
        self.s.wintool("close", self.hwnd)
        self.reported("close")
        self.assertEqual(self.proc.wait(10), 0)
        self.s.wintool("wait-gone", self.hwnd, "5000")
        self.assertIsNone(self.s.find_window(WINDOW_TITLE))

    def test_close_windows_titled_closes_and_waits(self):
        self.assertEqual(self.s.close_windows_titled(WINDOW_TITLE), 1)
        self.assertEqual(self.proc.wait(10), 0)
        self.assertEqual(self.s.close_windows_titled(WINDOW_TITLE), 0)


class SessionToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = session()

    def test_a_program_that_hangs_is_killed_at_the_timeout(self):
        began = time.monotonic()
        with self.assertRaises(HarnessTimeout):
            self.s.run(self.s.exe("wintool.exe"), ["find", "--title", "never there", "--wait", "600000"], timeout=3)
        self.assertLess(time.monotonic() - began, 20)
        self.assertIsNone(self.s.find_window("never there"))

    def test_a_server_that_stops_answering_marks_the_session_hung_with_its_state(self):
        # The session's wineserver stopped: a program's timeout is then the session's fault,
        # not the program's, and every later test of the session fails at once.
        servers = [p for p in prefix_processes(self.s.prefix) if is_wineserver(p)]
        self.assertEqual(len(servers), 1, servers)
        directory = self.s.dir
        os.kill(servers[0], signal.SIGSTOP)
        try:
            with self.assertRaises(SessionHung) as raised:
                self.s.run(self.s.exe("wintool.exe"), ["list"], timeout=3)
            with self.assertRaises(SessionHung):
                session()
        finally:
            os.kill(servers[0], signal.SIGCONT)
            state = read_state(directory)
            report = Path(state["hung"]["report"])
            state["status"] = "ready"
            del state["hung"]
            write_state(directory, state)
        text = report.read_text()
        self.assertIn(str(report), str(raised.exception))
        self.assertIn("pid %d: " % servers[0], text)
        self.assertIn("state T (stopped)", text)
        self.assertIn("wintool.exe list did not finish within 3 s", text)
        # Once it answers again, so does the session; a timeout alone marks nothing.
        self.assertIs(session(), self.s)
        self.assertTrue(self.s.windows() is not None)

    def test_paths_map_into_the_prefix(self):
        d = self.s.temp_dir()
        (d / "note.txt").write_text("seen from Windows\r\n")
        self.assertEqual(list(d.iterdir()), [d / "note.txt"])
        for path in (self.s.win_path(d / "note.txt"), self.s.c_path(d / "note.txt")):
            with self.subTest(path=path):
                result = self.s.run("cmd", ["/c", "type", path]).check()
                self.assertIn("seen from Windows", result.stdout)
                self.assertEqual(self.s.linux_path(path), (d / "note.txt").resolve())
        self.assertTrue(self.s.win_path(d).startswith("Z:\\"))
        self.assertTrue(self.s.c_path(d).startswith("C:\\e2e-tmp\\"))

    def test_screenshot_is_a_png_of_the_whole_screen(self):
        path = self.s.screenshot(self.s.temp_dir() / "screen.png")
        data = path.read_bytes()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), (1024, 768))
        self.assertEqual(self.s.wintool("screen"), "1024 768")


if __name__ == "__main__":
    unittest.main()
