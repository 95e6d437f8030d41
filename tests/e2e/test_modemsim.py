"""The simulated modem driver itself, driven with raw I/O control calls (not through a
program): its answers, how a script changes them, and that its log holds what arrived.
Other end-to-end tests rely on every behaviour checked here."""
import os
import re
import shutil
import struct
import subprocess
import unittest
from pathlib import Path

from harness import session
from harness.modemsim import ctl

REPO = Path(__file__).resolve().parents[2]

START = 0xF0000003
STOP = 0xF0000004
STATUS_INVALID_PARAMETER = 0xC000000D
STATUS_INVALID_DEVICE_REQUEST = 0xC0000010
STATUS_PENDING = 0x103
ERROR_ACCESS_DENIED = 5
UNTOUCHED = 0xBD  # what wintool leaves in output bytes the call does not return


def status_of(reply):
    return struct.unpack_from("<i", reply, 12)[0]


def payload_of(reply):
    return reply[32:36]


class ModemSimTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = session()
        cls.m = cls.s.modemsim

    def setUp(self):
        self.m.reset()

    def send(self, command, test_id, param1=0, payload=b"\0\0\0\0", **kw):
        return self.m.ioctl(self.m.block(command, test_id, param1, payload, **kw))

    def test_start_and_stop_of_each_test_answer_status_0_and_verdict_0(self):
        for test_id in (100, 101, 102):
            with self.subTest(test_id=test_id):
                start = self.send(START, test_id, 1000, payload=b"\xbd" * 4)
                self.assertEqual((start["ok"], start["returned"]), (True, 36))
                self.assertEqual(status_of(start["reply"]), 0)
                self.assertEqual(payload_of(start["reply"]), b"\xbd" * 4, "a start leaves the payload alone")
                stop = self.send(STOP, test_id, payload=b"\xbd" * 4)
                self.assertEqual((stop["ok"], stop["returned"]), (True, 36))
                self.assertEqual(status_of(stop["reply"]), 0)
                self.assertEqual(payload_of(stop["reply"]), b"\0\0\0\0")
                self.assertEqual(struct.unpack_from("<I", stop["reply"], 4)[0], 4)

    def test_requests_it_does_not_accept_get_its_own_statuses(self):
        cases = [
            ("unknown command", [(0xF0000005, 100)], self.m.STATUS_UNKNOWN_COMMAND),
            ("unknown test id on start", [(START, 103)], self.m.STATUS_UNKNOWN_TEST),
            ("unknown test id on stop", [(STOP, 7)], self.m.STATUS_UNKNOWN_TEST),
            ("stop without a start", [(STOP, 100)], self.m.STATUS_NOT_STARTED),
            ("stop of another test", [(START, 100), (STOP, 101)], self.m.STATUS_NOT_STARTED),
            ("second stop", [(START, 102), (STOP, 102), (STOP, 102)], self.m.STATUS_NOT_STARTED),
            ("a new start replaces the measurement", [(START, 100), (START, 101), (STOP, 101)], 0),
        ]
        for title, requests, expected in cases:
            with self.subTest(title):
                self.m.reset()
                for command, test_id in requests:
                    result = self.send(command, test_id)
                self.assertTrue(result["ok"])
                self.assertEqual(status_of(result["reply"]), expected)

    def test_a_stop_without_room_for_the_verdict_is_refused(self):
        self.send(START, 100)
        result = self.m.ioctl(self.m.block(STOP, 100, payload=b""))
        self.assertEqual((result["ok"], result["returned"]), (True, 32))
        self.assertEqual(status_of(result["reply"]), self.m.STATUS_NO_ROOM)

    def test_malformed_calls_fail_at_the_io_level(self):
        short = self.m.ioctl(b"\x03\x00\x00\xf0" * 4)
        self.assertFalse(short["ok"])
        wrong_code = self.m.ioctl(self.m.block(START, 100), code=0x222008)
        self.assertFalse(wrong_code["ok"])
        records = self.m.log()
        self.assertEqual([(r.code, r.length, r.nt_status) for r in records],
                         [(0x222000, 16, STATUS_INVALID_PARAMETER),
                          (0x222008, 36, STATUS_INVALID_DEVICE_REQUEST)])
        self.assertEqual(records[0].raw, b"\x03\x00\x00\xf0" * 4)
        self.assertIsNone(records[0].param1)

    def test_scripted_answers(self):
        # (title, script, requests; expectations on the reply to the last one)
        cases = [
            ("refused start", dict(Status_Start_101=5), [(START, 101)],
             dict(status=5)),
            ("a refused start measures nothing", dict(Status_Start_101=5), [(START, 101), (STOP, 101)],
             dict(status=self.m.STATUS_NOT_STARTED)),
            ("verdict per test", dict(Verdict_100=1, Verdict_101=3), [(START, 101), (STOP, 101)],
             dict(status=0, payload=struct.pack("<i", 3))),
            ("most specific name wins", dict(Verdict=7, Verdict_100=8, Verdict_Stop_100=9),
             [(START, 100), (STOP, 100)], dict(payload=struct.pack("<i", 9))),
            ("plain name applies to other tests", dict(Verdict=7, Verdict_100=8), [(START, 102), (STOP, 102)],
             dict(payload=struct.pack("<i", 7))),
            ("short reply", dict(ReplyBytes_Stop=32), [(START, 100), (STOP, 100)],
             dict(ok=True, returned=32)),
            ("status left unwritten", dict(LeaveStatus=1), [(START, 100)],
             dict(status=-1)),
            ("larger data length", dict(DataLength_Stop_100=100), [(START, 100), (STOP, 100)],
             dict(returned=36, data_length=100)),
            ("error completion", dict(NtStatus_Start=0xC0000001), [(START, 100)],
             dict(ok=False, error=31, returned=-1)),
        ]
        for title, script, requests, expect in cases:
            with self.subTest(title):
                self.m.reset()
                self.m.script(**script)
                for command, test_id in requests:
                    result = self.send(command, test_id)
                reply = result["reply"]
                checks = {
                    "status": lambda: status_of(reply),
                    "payload": lambda: payload_of(reply),
                    "ok": lambda: result["ok"],
                    "returned": lambda: result["returned"],
                    "error": lambda: result["error"],
                    "data_length": lambda: struct.unpack_from("<I", reply, 4)[0],
                }
                self.assertEqual({k: checks[k]() for k in expect}, expect)

    def test_reset_clears_script_and_measurement(self):
        self.m.script(Verdict=3)
        self.send(START, 100)
        self.m.reset()
        self.assertIsNone(self.s.reg_query(self.m.parameters_key))
        self.assertEqual(status_of(self.send(STOP, 100)["reply"]), self.m.STATUS_NOT_STARTED)
        self.send(START, 100)
        self.assertEqual(payload_of(self.send(STOP, 100)["reply"]), b"\0\0\0\0")

    def test_log_times_show_a_scripted_delay(self):
        self.m.script(DelayMs_Stop=400)
        self.send(START, 100)
        self.send(STOP, 100)
        events = self.m.events_once_closed()
        kinds = [e.kind for e in events]
        self.assertEqual(kinds, ["OPEN", "REQ", "CLOSE"] * 2)
        stop, closed = events[4], events[5]
        self.assertGreaterEqual(closed.time - stop.time, 400)
        self.assertLess(closed.time - stop.time, 3000)
        self.assertLess(events[2].time - events[1].time, 400, "only the stop was to be delayed")
        self.assertAlmostEqual(stop.wall - events[1].wall, stop.time - events[1].time, delta=20)

    def test_unknown_setting_names_are_refused_before_anything_is_written(self):
        from harness.modemsim import ctl
        with self.assertRaises(ctl.ModemSimError):
            self.m.script(Verdict_Start_Stop=1)
        self.assertIsNone(self.s.reg_query(self.m.parameters_key))

    def test_a_reply_returns_only_bytes_the_caller_sent_or_the_driver_wrote(self):
        # (title, script, requests before, (block, output size) of the last; what it returns)
        cases = [
            ("unknown command whose header claims 0xFFFFFFFF payload bytes", {}, [],
             (self.m.block(0xF0000005, 100, payload=b"", data_length=0xFFFFFFFF), 2048), dict(returned=32)),
            ("stop with a scripted data length larger than the buffer", dict(DataLength_Stop=0x1000),
             [(START, 100)], (self.m.block(STOP, 100), 2048), dict(returned=36, data_length=0x1000)),
            ("scripted reply length beyond the answer", dict(ReplyBytes=2048), [],
             (self.m.block(START, 100), 2048), dict(returned=36)),
            ("stop forced to answer without a payload sent: the verdict is written",
             dict(Status_Stop=0, Verdict=7), [], (self.m.block(STOP, 100, payload=b""), 64),
             dict(returned=36, payload=struct.pack("<i", 7))),
        ]
        for title, script, before, (block, out_size), expect in cases:
            with self.subTest(title):
                self.m.reset()
                self.m.script(**script)
                for command, test_id in before:
                    self.send(command, test_id)
                result = self.m.ioctl(block, out_size=out_size)
                reply, returned = result["reply"], result["returned"]
                self.assertTrue(result["ok"])
                checks = {
                    "returned": lambda: returned,
                    "data_length": lambda: struct.unpack_from("<I", reply, 4)[0],
                    "payload": lambda: payload_of(reply),
                }
                self.assertEqual({k: checks[k]() for k in expect}, expect)
                self.assertEqual(reply[returned:], bytes([UNTOUCHED]) * (out_size - returned),
                                 "bytes past the reply reached the caller")
                logged = self.m.log()[-1]
                self.assertEqual((logged.information, len(logged.reply)), (returned, returned))

    def test_a_scripted_pending_completion_is_refused(self):
        with self.assertRaises(ctl.ModemSimError):
            self.m.script(NtStatus_Start=STATUS_PENDING)
        self.assertIsNone(self.s.reg_query(self.m.parameters_key))
        # Written past the script's check, the driver itself does not honour it.
        self.s.wintool("regdwords", self.m.parameters_key, "NtStatus_Start=%d" % STATUS_PENDING)
        result = self.send(START, 100)
        self.assertEqual((result["ok"], result["returned"], status_of(result["reply"])), (True, 36, 0))
        self.assertEqual(self.m.log()[-1].nt_status, 0)

    def test_the_private_reset_needs_a_handle_opened_for_writing(self):
        probe = self.s.helpers_dir.parents[2] / "modemsim" / "modemsim_access_probe.exe"
        out = self.s.run(probe, [self.m.device]).stdout
        fields = dict(item.split("=", 1) for item in out.split())
        self.assertEqual(fields, {"reset_readonly": str(ERROR_ACCESS_DENIED), "request_readonly": "0"},
                         "the programs' request code stays open to any handle")
        self.assertFalse(self.m.ioctl(b"", code=0x222004)["ok"], "the former reset code is gone")

    def test_every_line_is_in_the_log_when_its_request_returns(self):
        for i in range(10):
            self.send(START if i % 2 == 0 else STOP, 100 + i % 3, param1=i)
            records = self.m.log()
            self.assertEqual(len(records), i + 1)
            self.assertEqual(records[-1].param1, i)

    def test_the_log_file_setting_names_another_file_in_the_administrators_only_folder(self):
        moved = self.m.log_path.parent / ("moved-%d.log" % os.getpid())
        self.addCleanup(moved.unlink, missing_ok=True)
        self.s.reg_add(self.m.parameters_key, "LogFile", "REG_SZ", moved.name)
        self.send(START, 100)
        self.s.reg_delete_value(self.m.parameters_key, "LogFile")
        self.send(STOP, 100)
        records = ctl.parse_log(moved.read_text("ascii"))
        self.assertEqual([(r.kind, r.command) for r in records], [("OPEN", None), ("REQ", START), ("CLOSE", None)])
        self.assertEqual([r.command for r in self.m.log()], [STOP])

    def test_the_log_is_kept_where_only_administrators_write_and_a_log_file_path_is_refused(self):
        # The harness reads the log from System32\LogFiles\modemsim, the folder the driver made.
        self.send(START, 100)
        self.assertTrue(self.m.log_path.is_file())
        self.assertEqual(self.m.log_path.parent.parent.name.lower(), "logfiles")
        # A LogFile setting that is a path, even to a folder the driver could write, is
        # refused: while it is set, two requests' lines are lost, nothing is written where
        # it points, and the next line that reaches the log is preceded by their count.
        folder = self.s.temp_dir()
        cases = [
            # (what, the setting, where it points)
            ("a full path", "\\??\\" + self.s.c_path(folder / "x.log"), folder / "x.log"),
            ("a subfolder of the log folder", "sub\\x.log", self.m.log_path.parent / "sub" / "x.log"),
            ("the folder above", "..\\escaped.log", self.m.log_path.parent.parent / "escaped.log"),
        ]
        for what, setting, target in cases:
            with self.subTest(what):
                self.m.reset()
                self.s.reg_add(self.m.parameters_key, "LogFile", "REG_SZ", setting)
                self.send(STOP, 100)
                self.send(START, 101)
                self.s.reg_delete_value(self.m.parameters_key, "LogFile")
                self.send(STOP, 101)
                events = self.m.events()
                kinds = [r.kind for r in events]
                self.assertEqual(kinds.count("LOST"), 1, kinds)
                after = [r for r in events[kinds.index("LOST") + 1:] if r.kind == "REQ"]
                self.assertEqual([r.command for r in after], [STOP], "the report comes before the next request's line")
                self.assertEqual([r.command for r in self.m.log()], [STOP], "the lost requests are not in the file")
                lost = [line for line in self.m.log_path.read_text("ascii").splitlines() if line.startswith("LOST ")][0]
                match = re.search(r" count=(\d+) full=0 open=(\d+) write=0 stopped=0$", lost)
                self.assertIsNotNone(match, lost)
                # Each request's REQ line and its OPEN at least (a CLOSE may come after the script changed).
                self.assertEqual(match.group(1), match.group(2))
                self.assertGreaterEqual(int(match.group(1)), 4, lost)
                self.assertFalse(target.exists(), "written through the path")


class ModemSimImageTest(unittest.TestCase):
    """dist/i686/modemsim.sys: the 32-bit driver, as a 32-bit kernel calls it."""

    OBJDUMP = "i686-w64-mingw32-objdump"

    def dump(self, *flags):
        image = REPO / "dist" / "i686" / "modemsim.sys"
        if not image.is_file():
            self.fail("%s not built (make cross-i686)" % image)
        if not shutil.which(self.OBJDUMP):
            self.skipTest("%s not installed" % self.OBJDUMP)
        return subprocess.run([self.OBJDUMP, *flags, str(image)], capture_output=True, text=True,
                              check=True, timeout=60).stdout

    def test_a_native_pe32_image_that_imports_only_the_kernel(self):
        headers = self.dump("-p")
        self.assertRegex(headers, r"Magic\s+010b\s+\(PE32\)")
        self.assertRegex(headers, r"Subsystem\s+00000001\s+\(NT native\)")
        self.assertEqual(sorted(re.findall(r"DLL Name: (\S+)", headers)), ["HAL.dll", "ntoskrnl.exe"])
        characteristics = int(re.search(r"DllCharacteristics\s+([0-9a-f]+)", headers).group(1), 16)
        self.assertEqual(characteristics & 0x0140, 0x0140, "ASLR and DEP")

    def test_entry_dispatch_and_unload_routines_are_stdcall(self):
        headers, sections, symbols = self.dump("-p"), self.dump("-h"), self.dump("-t")
        entry = int(re.search(r"AddressOfEntryPoint\s+([0-9a-f]+)", headers).group(1), 16)
        base = int(re.search(r"ImageBase\s+([0-9a-f]+)", headers).group(1), 16)
        text = int(re.search(r"^\s*0 \.text\s+[0-9a-f]+\s+([0-9a-f]+)", sections, re.M).group(1), 16)
        # Symbol values of section 1 (.text) are offsets into it.
        addresses = {m.group(2): int(m.group(1), 16)
                     for m in re.finditer(r"\(sec  1\).* 0x([0-9a-f]+) (\S+)$", symbols, re.M)}
        self.assertEqual(addresses.get("_DriverEntry@8", -1) + text, base + entry, "entry is the stdcall DriverEntry")
        for routine in ("_DispatchDeviceControl@8", "_DispatchCreateClose@8", "_DriverUnload@4", "_WriterThread@4"):
            self.assertIn(routine, addresses)


if __name__ == "__main__":
    unittest.main()
