"""Orvanta's driver link against a real kernel driver: the blocks that reach the driver
byte for byte, and what the link's caller gets back from each kind of reply.

driverlink_probe.exe runs the program's own link code (the portable core over the Win32
device I/O adapter) for one request; the simulated modem driver logs what it receives
and is scripted to answer in the ways a real driver could."""
import re
import struct
import unittest

from harness import session

START = 0xF0000003
STOP = 0xF0000004


def expected_block(command, test_id, param1, payload=b"\0\0\0\0"):
    """The block as the link must send it: dwReserved 0, dwStatus 0xFFFFFFFF."""
    return struct.pack("<8I", command, len(payload), 0, 0xFFFFFFFF, param1, test_id, 0, 0) + payload


class DriverLinkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = session()
        cls.m = cls.s.modemsim
        cls.probe_exe = cls.s.exe("driverlink_probe.exe")

    def setUp(self):
        self.m.reset()

    def probe(self, *args, name=None):
        result = self.s.run(self.probe_exe, [name or self.m.name] + [str(a) for a in args], timeout=60)
        self.assertEqual(result.returncode, 0, "driverlink_probe failed: %s %s" % (result.stdout, result.stderr))
        match = re.fullmatch(r"status=(-?\d+) payload=([0-9a-f]*) guard=(\w+)", result.stdout.strip())
        self.assertIsNotNone(match, "unexpected probe output %r" % result.stdout)
        self.assertEqual(match.group(3), "ok", "the link wrote past the caller's buffer")
        return int(match.group(1)), bytes.fromhex(match.group(2))

    def test_the_driver_receives_exact_36_byte_blocks_in_order_each_inside_its_own_open(self):
        self.assertEqual(self.probe("start", 100), (0, b"\0\0\0\0"))
        self.assertEqual(self.probe("stop", 100, "--p1", 0, "--payload", "11223344")[0], 0)
        self.assertEqual(self.probe("start", 101, "--p3", 7, "--p4", 9)[0], 0)

        events = self.m.events_once_closed()
        self.assertEqual([e.kind for e in events], ["OPEN", "REQ", "CLOSE"] * 3,
                         "the device must be opened and closed around every single request")
        requests = [e for e in events if e.kind == "REQ"]
        expected = [
            expected_block(START, 100, 1000),
            expected_block(STOP, 100, 0, bytes.fromhex("11223344")),
            struct.pack("<8I", START, 4, 0, 0xFFFFFFFF, 1000, 101, 7, 9) + b"\0\0\0\0",
        ]
        for record, block in zip(requests, expected):
            with self.subTest(block=block.hex()):
                self.assertEqual(record.code, 0x222000)
                self.assertEqual(record.length, 36)
                self.assertEqual(record.out_length, 36)
                self.assertEqual(record.raw, block)
                self.assertEqual((record.reserved, record.status), (0, -1))
        self.assertEqual(len(requests), len(expected))
        times = [r.time for r in requests]
        self.assertEqual(times, sorted(times))

    def test_a_null_buffer_goes_out_as_a_bare_32_byte_header(self):
        status, _ = self.probe("start", 100, "--null")
        self.assertEqual(status, 0)
        (record,) = self.m.log()
        self.assertEqual(record.raw, struct.pack("<8I", START, 0, 0, 0xFFFFFFFF, 1000, 100, 0, 0))

    def test_caller_gets_driver_status_and_verdict(self):
        # (script, requests, what the caller of the last request gets)
        cases = [
            ("verdict of a measured test", dict(Verdict_101=3),
             [("start", 101), ("stop", 101)], (0, struct.pack("<i", 3))),
            ("verdict 1 (problem with the graphic card)", dict(Verdict=1),
             [("start", 100), ("stop", 100)], (0, struct.pack("<i", 1))),
            ("refused start gives the driver's status", dict(Status_Start_102=9),
             [("start", 102)], (9, b"\0\0\0\0")),
            ("stop without a start: the driver's own 'not started'", {},
             [("stop", 102)], (self.m.STATUS_NOT_STARTED, b"\0\0\0\0")),
            ("a negative driver status comes back signed", dict(Status_Start=-5),
             [("start", 100)], (-5, b"\0\0\0\0")),
        ]
        for title, script, requests, expected in cases:
            with self.subTest(title):
                self.m.reset()
                self.m.script(**script)
                for command, test_id in requests:
                    result = self.probe(command, test_id)
                self.assertEqual(result, expected)

    def test_a_missing_device_gives_minus_one_and_nothing_reaches_the_driver(self):
        self.assertEqual(self.probe("start", 100, name="NoSuchModem"), (-1, b"\0\0\0\0"))
        self.assertEqual(self.probe("stop", 100, "--payload", "bdbdbdbd", name="NoSuchModem"),
                         (-1, bytes.fromhex("bdbdbdbd")))
        result = self.s.run(self.probe_exe, ["NoSuchModem", "present"])
        self.assertEqual(result.stdout.strip(), "present=0")
        result = self.s.run(self.probe_exe, ["", "present"])
        self.assertEqual(result.stdout.strip(), "present=0", "an empty driver name must count as missing")
        self.assertEqual(self.m.events(), [])

    def test_presence_test_opens_and_closes_without_a_request(self):
        result = self.s.run(self.probe_exe, [self.m.name, "present"])
        self.assertEqual(result.stdout.strip(), "present=1")
        self.assertEqual([e.kind for e in self.m.events_once_closed()], ["OPEN", "CLOSE"])

    def test_replies_that_do_not_count_as_successful_leave_the_callers_buffer_alone(self):
        # Every stop here follows a good start of test 100, and the driver writes a verdict
        # of 1 into its buffer; the caller's buffer starts as bd bd bd bd.
        sentinel = bytes.fromhex("bdbdbdbd")
        cases = [
            ("short reply (header only): status still returned", dict(ReplyBytes_Stop=32), (0, sentinel)),
            ("short reply with a driver status", dict(ReplyBytes_Stop=32, Status_Stop=6), (6, sentinel)),
            ("reply one byte short", dict(ReplyBytes_Stop=35), (0, sentinel)),
            ("completed with an error NTSTATUS", dict(NtStatus_Stop=0xC0000001), (-1, sentinel)),
            ("completed with STATUS_BUFFER_OVERFLOW: block copied, call failed",
             dict(NtStatus_Stop=0x80000005), (0, sentinel)),
        ]
        for title, script, expected in cases:
            with self.subTest(title):
                self.m.reset()
                self.m.script(Verdict=1, **script)
                self.assertEqual(self.probe("start", 100)[0], 0)
                self.assertEqual(self.probe("stop", 100, "--p1", 0, "--payload", "bdbdbdbd"), expected)
                stop = self.m.log()[-1]
                self.assertEqual(stop.command, STOP)

    def test_a_status_left_unwritten_reads_as_minus_one(self):
        self.m.script(LeaveStatus_Start=1)
        self.assertEqual(self.probe("start", 101), (-1, b"\0\0\0\0"))
        self.assertEqual(self.m.log()[-1].reply_status, -1, "the driver was scripted not to write dwStatus")
        # A full-size reply without a status still hands back its payload.
        self.m.script(LeaveStatus_Start=None, LeaveStatus_Stop=1, Verdict=1)
        self.assertEqual(self.probe("start", 101)[0], 0)
        self.assertEqual(self.probe("stop", 101, "--payload", "bdbdbdbd"), (-1, struct.pack("<i", 1)))

    def test_an_oversized_data_length_copies_only_the_four_payload_bytes(self):
        self.m.script(Verdict=2, DataLength_Stop=0x1000)
        self.assertEqual(self.probe("start", 100)[0], 0)
        status, payload = self.probe("stop", 100, "--p1", 0, "--payload", "bdbdbdbd")
        self.assertEqual((status, payload), (0, struct.pack("<i", 2)))
        self.assertEqual(self.m.log()[-1].reply_data_length, 0x1000)

    def probe_alloc(self, *args):
        """A request through SendRequestEx with a null buffer: (status, length handed back, reply)."""
        result = self.s.run(self.probe_exe, [self.m.name] + [str(a) for a in args], timeout=60)
        self.assertEqual(result.returncode, 0, "driverlink_probe failed: %s %s" % (result.stdout, result.stderr))
        match = re.fullmatch(r"status=(-?\d+) length=(\d+) reply=([0-9a-f]*)", result.stdout.strip())
        self.assertIsNotNone(match, "unexpected probe output %r" % result.stdout)
        return int(match.group(1)), int(match.group(2)), bytes.fromhex(match.group(3))

    def test_a_reply_buffer_the_link_allocates_never_exceeds_what_was_sent(self):
        # (script of the stop, what the caller gets: status, length, the allocated bytes)
        cases = [
            ("data length as sent", dict(Verdict=3), (0, 4, struct.pack("<i", 3))),
            ("data length of nearly 4 GiB", dict(Verdict=3, DataLength_Stop=0xFFFFFFF0),
             (0, 4, struct.pack("<i", 3))),
            ("data length shorter than sent", dict(Verdict=0x01020304, DataLength_Stop=2), (0, 2, b"\x04\x03")),
            ("data length 0: nothing allocated", dict(Verdict=3, DataLength_Stop=0), (0, 0, b"")),
        ]
        for title, script, expected in cases:
            with self.subTest(title):
                self.m.reset()
                self.m.script(**script)
                self.assertEqual(self.probe("start", 100)[0], 0)
                self.assertEqual(self.probe_alloc("stop", 100, "--alloc", 4), expected)
                self.assertEqual(self.m.log()[-1].raw, expected_block(STOP, 100, 0))


if __name__ == "__main__":
    unittest.main()
