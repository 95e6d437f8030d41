"""What the Orvanta end-to-end tests share: the program's identifiers and texts as its
resources and its outputs carry them, and a TestCase base that starts Orvanta in the
session's prefix, reads its windows, registry values and result file, and the simulated
modem driver's request log."""
import os
import struct
import sys
import time
import unittest

from harness import session

# Resource identifiers.
PANE_ID = 301
CMD_SETTINGS = 32771
CMD_ALL = 32773
CMD_SCROLL = 32774
CMD_MOVE = 32775
CMD_NOTHING = 32776
TEST_COMMANDS = (CMD_SETTINGS, CMD_ALL, CMD_SCROLL, CMD_MOVE, CMD_NOTHING)

RESULT_TITLE = "Orvanta result"
RESULT_FIELDS = {  # control id -> what it shows
    "scroll_flag": 1015, "scroll_result": 1013,
    "move_flag": 1016, "move_result": 1014,
    "nothing_flag": 1017, "nothing_result": 1018,
}
SETTINGS_TITLE = "Manual test "
SETTINGS_FIELDS = {"scroll_repeat": 1006, "move_repeat": 1008, "scroll_speed": 1003, "move_speed": 1007}
DRIVER_NAME_TITLE = "Driver not found :"
DRIVER_NAME_FIELD = 1014
IDOK, IDCANCEL = 1, 2

# Result dialog texts.
NO_DRIVER = "No driver was found"
EXECUTED = "Test was executed "
COMM_ERROR = "Error while communicating with driver"
BLANK = " "
VERDICT_TEXTS = {
    0: "Test is successful.",
    1: "There is a problem with your graphic card.",
    3: "Can't determinate if a problem was coused by your graphic card.",
}
UNDEFINED_VERDICT = "Undefined result code."

# Outcome codes and the reading program's names, in the order the recorder writes them.
FLAG_EXECUTED, FLAG_SKIPPED, FLAG_NO_DRIVER, FLAG_DRIVER_ERROR = 0, 1, -1, -2
VALUE_NAMES = ("ScrollFlag", "ScrollResult", "MoveFlag", "MoveResult", "NothingFlag", "NothingResult", "Running")
KEY_SUFFIX = "\\HostBasedModemData\\Parameters\\PropPage\\TestApp"

TEST_SCROLL, TEST_MOVE, TEST_NOTHING = 100, 101, 102

VK_RETURN, VK_ESCAPE, VK_F4 = 0x0D, 0x1B, 0x73
SC_CLOSE, SC_MAXIMIZE, SC_RESTORE = 0xF060, 0xF030, 0xF120

REG_BASE = "HKEY_CURRENT_USER\\Software\\OrvantaE2E"


def pane_text():
    """The text pane's text: 900 entries " TESTING<n>  " for n = 0..899."""
    return "".join(" TESTING%d  " % n for n in range(900))


def verdict_text(verdict):
    return VERDICT_TEXTS.get(verdict, UNDEFINED_VERDICT)


def read_peak_kb(pid):
    """VmHWM of a live process in KiB, or None once it is gone (or never readable)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, ValueError):
        pass
    return None


def wait_watching_memory(proc, timeout, interval=0.02):
    """(exit status, peak KiB) of a started program; the peak is the last VmHWM read before it ended."""
    deadline = time.monotonic() + timeout
    peak = None
    while proc.running:
        value = read_peak_kb(proc.pid)
        if value is not None:
            peak = value if peak is None else max(peak, value)
        if time.monotonic() >= deadline:
            break
        time.sleep(interval)
    return proc.wait(max(deadline - time.monotonic(), 1)), peak


def int32(value):
    return struct.unpack("<i", struct.pack("<I", value & 0xFFFFFFFF))[0]


class OrvantaTestCase(unittest.TestCase):
    """Each test gets a clean driver script and log, its own registry key below
    HKCU\\Software\\OrvantaE2E and a fresh directory inside drive_c; every Orvanta it
    starts is killed at the end if it is still running."""
    counter = 0

    def setUp(self):
        self.s = session()
        self.sim = self.s.modemsim
        self.sim.reset()
        OrvantaTestCase.counter += 1
        self.tag = "%s-%d-%d" % (type(self).__name__, os.getpid(), OrvantaTestCase.counter)
        self.root = REG_BASE + "\\" + self.tag          # what /R is given
        self.key = self.root + KEY_SUFFIX                 # where the values go
        self.addCleanup(self.s.reg_delete_key, self.root)
        self.dir = self.s.temp_dir()

    # ---- the program ---------------------------------------------------------

    def start(self, *args):
        proc = self.s.start(self.s.exe("Orvanta.exe"), [str(a) for a in args])
        self.addCleanup(self._end, proc)
        return proc

    def _end(self, proc):
        if proc.running:
            proc.kill()

    def run_orvanta(self, *args, timeout=60):
        """Runs an Orvanta that needs nobody's help to end; its exit status."""
        proc = self.start(*args)
        code = proc.wait(timeout)
        if code != 0:
            # Kept in the test's output: what Wine said, and how far the run got.
            sys.stderr.write("Orvanta %s ended with %d; stderr: %r; driver log: %r\n"
                             % (" ".join(args), code, proc.stderr[-2000:],
                                [(r.command, r.param2, r.status) for r in self.sim.log()]))
        return code

    def wait_exit(self, proc, timeout=30):
        return proc.wait(timeout)

    def wait_exit_watching_memory(self, proc, timeout=60):
        """Waits for `proc` to end while sampling the peak resident size of the Wine process
        that runs it (VmHWM, which only grows); (exit status, last peak read in KiB or None)."""
        return wait_watching_memory(proc, timeout)

    # Both wait until the window is shown: the frame exists, titled, a moment
    # before it is shown, and a modal dialog is shown once its loop is idle.
    def main_window(self, wait_ms=15000):
        hwnd = self.s.find_window("Orvanta", wait_ms=wait_ms, visible=True)
        self.assertIsNotNone(hwnd, "Orvanta's main window did not appear")
        return hwnd

    def dialog(self, title, wait_ms=15000):
        hwnd = self.s.find_window(title, wait_ms=wait_ms, visible=True)
        self.assertIsNotNone(hwnd, "the dialog %r did not appear" % title)
        return hwnd

    def item(self, hwnd, control_id):
        return self.s.wintool("item", hwnd, str(control_id))

    def rect(self, hwnd):
        return tuple(int(v) for v in self.s.wintool("rect", hwnd).split())

    def press(self, hwnd, vk, *modifiers):
        """A key press as a user makes it (the window is brought to the foreground)."""
        self.s.wintool("key", hwnd, str(vk), *modifiers)

    def wait_gone(self, hwnd, ms=10000):
        self.s.wintool("wait-gone", hwnd, str(ms), timeout=30 + ms / 1000.0)

    def menu_states(self, hwnd, commands=TEST_COMMANDS):
        """How the "&Test" menu shows each command when the user opens it."""
        return {c: self.s.wintool("menustate", hwnd, str(c), "--open") for c in commands}

    def result_dialog(self, wait_ms=15000):
        """The result dialog: (hwnd, {field: text})."""
        hwnd = self.dialog(RESULT_TITLE, wait_ms)
        return hwnd, {name: self.item(hwnd, cid) for name, cid in RESULT_FIELDS.items()}

    def dismiss_result_dialog(self, hwnd):
        self.press(hwnd, VK_ESCAPE)
        self.wait_gone(hwnd)

    # ---- outputs ---------------------------------------------------------------

    def registry_values(self):
        """{name: RegValue} of the result key, or None when the key does not exist."""
        key = self.s.reg_query(self.key)
        return None if key is None else key.values

    def outcome_from_registry(self):
        """The seven values as signed integers (None for a missing one); all must be REG_DWORD."""
        values = self.registry_values() or {}
        result = {}
        for name in VALUE_NAMES:
            value = values.get(name)
            if value is not None:
                self.assertEqual((value.type, len(value.data)), ("REG_DWORD", 4), name)
            result[name] = None if value is None else value.int32
        return result

    def seed_registry(self, value):
        """Gives the six result values (not "Running") a known value before a run."""
        self.s.wintool("regdwords", self.key, *("%s=%d" % (n, value & 0xFFFFFFFF) for n in VALUE_NAMES[:6]))

    def result_file(self, content=b""):
        path = self.dir / "result.bin"
        path.write_bytes(content)
        return path

    def file_arg(self, path):
        return self.s.c_path(path)

    @staticmethod
    def file_values(path):
        data = path.read_bytes()
        return struct.unpack_from("<7i", data) if len(data) >= 28 else None

    # ---- the driver's side ---------------------------------------------------

    def requests(self):
        """[(command, test id)] in arrival order, command "start"/"stop"/hex."""
        return self.sim.requests()

    def wait_requests(self, count, timeout=30):
        return self.sim.wait_for_requests(count, timeout)

    def watch(self, ms, item=None):
        """Starts `wintool watch` on the main window (before Orvanta is started);
        collect() parses what it saw."""
        args = ["watch", "--title", "Orvanta", str(int(ms))]
        if item is not None:
            args += ["--item", str(item)]
        proc = self.s.start(self.s.exe("wintool.exe"), args)
        self.addCleanup(self._end, proc)
        # Orvanta is started only once the watcher is looking for its window.
        self.s.wait_until(lambda: " looking" in proc.stdout or not proc.running, 15,
                          what="wintool watch looking for the window")
        return proc

    def collect(self, watcher, timeout=60):
        """{"pos": [(t, left, top)], "line": [(t, n)], "gone": t or None} from a watch."""
        watcher.wait(timeout)
        seen = {"pos": [], "line": [], "gone": None}
        for text in watcher.stdout.splitlines():
            parts = text.split()
            if len(parts) >= 2 and parts[1] == "pos":
                seen["pos"].append((float(parts[0]), int(parts[2]), int(parts[3])))
            elif len(parts) >= 2 and parts[1] == "line":
                seen["line"].append((float(parts[0]), int(parts[2])))
            elif len(parts) >= 2 and parts[1] == "gone":
                seen["gone"] = float(parts[0])
        return seen


class ManualOrvantaTestCase(OrvantaTestCase):
    """Each test meets Orvanta idle in manual mode, its driver found, the registry as its sink;
    whatever is still running at the end is closed as a user would."""

    def setUp(self):
        super().setUp()
        self.proc = self.start("/R", self.root, self.sim.name)
        self.main = self.main_window()

    def tearDown(self):
        if self.proc.running:
            self.s.wintool_run("close", self.main)
            self.wait_exit(self.proc)
