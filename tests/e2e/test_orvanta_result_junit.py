"""orvanta-result --junit FILE, the Linux build on result files: the outcomes of the outcome reader's
own table of cases (tests/unit/orvanta_result/outcome_reader_test.cpp), written as Orvanta writes them,
come out as JUnit XML that an XML parser reads back as a build server would: one test suite, the
test cases scroll, move and do-nothing without a time, a skipped test as skipped, a problem as a
failure with the result dialog's words, an unreadable or unfinished outcome as errors; the exit
status is the one the tool gives without --junit. Untrusted text (the path here) stays well-formed
XML whatever it holds."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
TOOL = REPO / "dist" / "native" / "orvanta-result"
TESTS = ("scroll", "move", "do-nothing")

SKIPPED = ("skipped", "Skipped")
PROBLEM = ("failure", "There is a problem with your graphic card.")
UNDETERMINED = ("failure", "Can't determinate if a problem was coused by your graphic card.")
UNDEFINED = ("failure", "Undefined result code.")
NO_DRIVER = ("failure", "No driver was found")
DRIVER_ERROR = ("failure", "Error while communicating with driver")
PASSED = None

# The finished runs of the reader's table: (flags and verdicts as Orvanta records them,
# scroll/move/nothing, the exit status, per test what its test case holds).
FINISHED = [
    ((0, 0, 0, 0, 1, 0), 0, [PASSED, PASSED, SKIPPED]),
    ((1, 0, 1, 0, 1, 0), 0, [SKIPPED, SKIPPED, SKIPPED]),
    ((0, 3, 1, 7, 1, 0), 1, [UNDETERMINED, SKIPPED, SKIPPED]),
    ((0, 0, -2, 0, 0, -1), 1, [PASSED, DRIVER_ERROR, UNDEFINED]),
    ((-1, 0, -1, 0, -1, 0), 1, [NO_DRIVER, NO_DRIVER, NO_DRIVER]),
    ((0, 1, 0, 0, 1, 0), 1, [PROBLEM, PASSED, SKIPPED]),
    ((5, 0, 0, 0, 1, 0), 1, [("error", "unknown flag 5"), PASSED, SKIPPED]),
]
# Its unfinished and unreadable files: (bytes, the reader's problem, state): every test an error.
NOT_READABLE = [
    (b"", "the result file holds 0 bytes, fewer than 28", "unreadable"),
    (bytes(27), "the result file holds 27 bytes, fewer than 28", "unreadable"),
    (b"\1\0\0\0", "the result file holds 4 bytes, fewer than 28", "unreadable"),
    (bytes(28), "the run has not finished (running mark 0)", "running"),
    (b"\2" + bytes(27), "the running mark is 2, neither 0 nor 1", "unreadable"),
    (b"\xff" * 28, "the running mark is -1, neither 0 nor 1", "unreadable"),
]


def file_of(outcome, running=1):
    """The result file Orvanta writes: the running mark first, then the six values."""
    return struct.pack("<7i", running, *outcome)


class OrvantaResultJunitTest(unittest.TestCase):
    def setUp(self):
        if not TOOL.is_file():
            raise AssertionError("%s is missing: build it with `make native`" % TOOL)
        self.dir = Path(tempfile.mkdtemp(prefix="orvanta-junit-"))
        self.addCleanup(shutil.rmtree, self.dir, True)

    def run_tool(self, *args):
        return subprocess.run([str(TOOL)] + [os.fsdecode(a) if isinstance(a, bytes) else str(a) for a in args],
                              capture_output=True, timeout=60, stdin=subprocess.DEVNULL)

    def report(self, data, name=b"result.bin"):
        """(exit status, the parsed report, the exit status and words without --junit)."""
        path = os.path.join(os.fsencode(self.dir), name)
        with open(path, "wb") as f:
            f.write(data)
        report = self.dir / "junit.xml"
        report.unlink(missing_ok=True)
        with_junit = self.run_tool("--file", path, "--junit", report)
        without = self.run_tool("--file", path)
        self.assertEqual(with_junit.stdout, without.stdout, "--junit changes nothing else the tool says")
        return with_junit.returncode, ElementTree.parse(report).getroot(), without.returncode

    def assert_suite(self, root, cases, status, state):
        """The one suite, its counts, its properties and its cases, each holding `cases[i]`."""
        self.assertEqual(root.tag, "testsuites")
        suites = list(root)
        self.assertEqual([s.tag for s in suites], ["testsuite"])
        suite = suites[0]
        kinds = [c[0] if c else None for c in cases]
        counts = {"tests": "3", "failures": str(kinds.count("failure")), "errors": str(kinds.count("error")),
                  "skipped": str(kinds.count("skipped"))}
        for element in (root, suite):
            self.assertEqual({k: element.get(k) for k in counts}, counts)
        self.assertEqual(suite.get("name"), "Orvanta")
        properties = {p.get("name"): p.get("value") for p in suite.find("properties")}
        self.assertEqual((properties["state"], properties["exit_status"]), (state, str(status)))
        testcases = suite.findall("testcase")
        self.assertEqual([c.get("name") for c in testcases], list(TESTS))
        for testcase, expected in zip(testcases, cases):
            with self.subTest(test=testcase.get("name")):
                self.assertNotIn("time", testcase.attrib, "the outcome records no time")
                self.assertEqual(testcase.get("classname"), "Orvanta")
                held = [(child.tag, child.get("message")) for child in testcase]
                self.assertEqual(held, [expected] if expected else [])
        return suite, properties

    def test_each_finished_run_of_the_readers_table_as_junit(self):
        for outcome, status, cases in FINISHED:
            with self.subTest(outcome=outcome):
                code, root, code_without = self.report(file_of(outcome))
                self.assertEqual((code, code_without), (status, status))
                state = "successful" if status == 0 else "problem"
                suite, _ = self.assert_suite(root, cases, status, state)
                for testcase, (flag, verdict) in zip(suite.findall("testcase"), zip(outcome[0::2], outcome[1::2])):
                    for child in testcase:
                        if child.tag != "skipped":
                            self.assertIn("(flag %d, verdict %d)" % (flag, verdict), child.text)

    def test_an_unfinished_or_unreadable_outcome_is_an_error_of_every_test(self):
        for data, problem, state in NOT_READABLE:
            with self.subTest(problem=problem):
                code, root, code_without = self.report(data)
                self.assertEqual((code, code_without), (2, 2))
                self.assert_suite(root, [("error", problem)] * 3, 2, state)

    def test_untrusted_text_stays_well_formed(self):
        # Markup characters, a byte XML cannot hold (U+FFFD instead) and one above 0x7f (read
        # as Latin-1, as the JSON output reads it), in the path the report names as its source.
        name = b"r<&>\"'\x01\xe9.bin"
        code, root, _ = self.report(file_of((0, 1, 0, 0, 1, 0)), name)
        self.assertEqual(code, 1)
        _, properties = self.assert_suite(root, [PROBLEM, PASSED, SKIPPED], 1, "problem")
        self.assertEqual(properties["source"], str(self.dir) + "/r<&>\"'\ufffd\u00e9.bin")
        self.assertNotIn(b"\x01", (self.dir / "junit.xml").read_bytes())

    def test_a_report_that_cannot_be_written_or_a_missing_operand(self):
        path = self.dir / "result.bin"
        path.write_bytes(file_of((0, 0, 0, 0, 1, 0)))
        result = self.run_tool("--file", path, "--junit", self.dir)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"the JUnit report cannot be written", result.stderr)
        result = self.run_tool("--file", path, "--junit")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"--junit needs a value", result.stderr)


if __name__ == "__main__":
    unittest.main()
