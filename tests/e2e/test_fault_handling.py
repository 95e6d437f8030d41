"""Processor faults reach a program under the session's Wine as exceptions that its own
handler sees and resumes from: an access violation with its address and kind, a division
by zero, a guard page. The programs' structured exception handling and Wine's own guard
pages (thread stacks) depend on this, for a 32-bit program under WoW64 as for a 64-bit one."""
import unittest

from harness import session

# mode -> (exception code, access kind, offset of the faulting address in its page, value seen)
CASES = {
    "write": (0xC0000005, 1, 100, 42),
    "read": (0xC0000005, 0, 100, 0),
    "divide": (0xC0000094, -1, -1, 0),
    "guard": (0x80000001, -1, -1, 5),
}


class FaultHandlingTest(unittest.TestCase):
    def test_each_fault_reaches_the_programs_handler_once_and_the_program_goes_on(self):
        s = session()
        probe = s.exe("fault_probe.exe")
        for mode, (code, access, offset, value) in CASES.items():
            with self.subTest(mode=mode):
                result = s.run(probe, [mode], timeout=60)
                self.assertEqual(result.returncode, 0, "fault_probe %s: exit %d, %r %r"
                                 % (mode, result.returncode, result.stdout, result.stderr[-2000:]))
                fields = dict(item.split("=", 1) for item in result.stdout.split())
                self.assertEqual(int(fields["code"], 16), code)
                self.assertEqual(int(fields["access"]), access)
                self.assertEqual(int(fields["at"]), offset)
                self.assertEqual(int(fields["value"]), value)


if __name__ == "__main__":
    unittest.main()
