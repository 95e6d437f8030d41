"""The framework's entry is an error boundary, as its window procedures are: an application
object that throws out of InitInstance (all of Lumbrix's job runs there) or ExitInstance does
not reach std::terminate, which would end the program with the C runtime's abort (status 3,
and a message an unattended installer cannot answer). The main window it made still goes,
ExitInstance still runs exactly once, and the program ends with the framework's failure
status 1, which an installer can tell from a successful run's 0."""
import unittest

from harness import session

# mode -> (exit status, the lines the probe prints, in order)
CASES = {
    "none": (0, ["exit instance"]),
    "init": (1, ["exit instance"]),
    "init-window": (1, ["window destroyed", "exit instance"]),
    "exit": (1, ["exit instance"]),
}


class AppEntryTest(unittest.TestCase):
    def test_a_throw_out_of_the_application_object_ends_the_program_with_status_1_after_cleaning_up(self):
        s = session()
        probe = s.exe("app_entry_probe.exe")
        for mode, (status, lines) in CASES.items():
            with self.subTest(mode=mode):
                result = s.run(probe, [mode], timeout=60)
                self.assertEqual(result.returncode, status, "app_entry_probe %s: %r %r"
                                 % (mode, result.stdout, result.stderr[-2000:]))
                printed = [line.strip() for line in result.stdout.splitlines() if line.strip()]
                self.assertEqual(printed, lines, result.stdout)
                self.assertNotIn("terminate", result.stderr)

    def test_the_dropped_failure_leaves_its_line_in_the_debugger_output(self):
        # Nothing is shown and no log is written, but whoever attaches a debugger (or
        # DebugView) reads what was dropped: Wine prints OutputDebugStringA on its debugstr
        # channel. A run that throws nothing leaves no such line.
        s = session()
        probe = s.exe("app_entry_probe.exe")
        traces = {
            "none": [],
            "init": ["the application object failed, dropped: InitInstance failed"],
            "exit": ["the application object failed, dropped: ExitInstance failed"],
        }
        for mode, expected in traces.items():
            with self.subTest(mode=mode):
                proc = s.start(probe, [mode], env={"WINEDEBUG": "-all,warn+debugstr"})
                proc.wait(60)
                found = [line for line in expected if line in proc.stderr]
                self.assertEqual(found, expected, proc.stderr[-2000:])
                self.assertEqual("failed, dropped" in proc.stderr, bool(expected), proc.stderr[-2000:])


if __name__ == "__main__":
    unittest.main()
