"""The shipped programs' stack protector, as they link it (framework/runtime/stack_guard.cpp,
driven through stack_guard_probe.exe): each run gets a guard value of its own from the
system's random source, and an overrun of a stack buffer, caught at the function's return
or by a checked copy, ends the process at once with STATUS_STACK_BUFFER_OVERRUN, before
the damaged function's caller runs again and without a message box that would hold an
unattended run."""
import unittest

from harness import session

STATUS_STACK_BUFFER_OVERRUN = 0xC0000409
# Wine hands a process's exit code on to Linux, which keeps its low byte.
EXIT_STATUS = STATUS_STACK_BUFFER_OVERRUN & 0xFF
# The guard without a random source: zero bytes, then "\n" and 0xFF at the top.
TERMINATOR_CANARY = {"x86_64": 0xFF0A << 48, "i686": 0xFF0A << 16}


class StackGuardTest(unittest.TestCase):
    def setUp(self):
        self.s = session()
        self.probe = self.s.exe("stack_guard_probe.exe")

    def guard(self):
        result = self.s.run(self.probe, ["guard"], timeout=60).check()
        return int(result.stdout.strip().split("=", 1)[1], 16)

    def test_each_run_gets_a_random_guard(self):
        guards = [self.guard() for _ in range(3)]
        self.assertEqual(len(set(guards)), 3, "the same guard twice: %s" % [hex(g) for g in guards])
        self.assertNotIn(TERMINATOR_CANARY[self.s.arch], guards, "the fallback: no random source")

    def test_an_overrun_ends_the_process_at_once_and_a_fitting_write_does_not(self):
        cases = [("smash", 64, EXIT_STATUS, ""), ("overcopy", 64, EXIT_STATUS, ""),
                 ("smash", 16, 0, "returned"), ("overcopy", 16, 0, "returned")]
        for mode, length, status, output in cases:
            with self.subTest(mode=mode, length=length):
                proc = self.s.start(self.probe, [mode], env={"SMASH_LENGTH": str(length)})
                self.assertEqual(proc.wait(60), status, proc.stderr[-2000:])
                self.assertEqual(proc.stdout.strip(), output)


if __name__ == "__main__":
    unittest.main()
