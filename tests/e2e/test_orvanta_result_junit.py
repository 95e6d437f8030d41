"""orvanta-result --junit FILE, the Linux build on result files: the outcomes of the outcome reader's
own table of cases (tests/unit/orvanta_result/outcome_reader_test.cpp), written as Orvanta writes them,
come out as JUnit XML that an XML parser reads back as a build server would: one test suite named after
the machine, the test cases scroll, move and do-nothing, a skipped test as skipped, a problem as a
failure with the result dialog's words, an unreadable or unfinished outcome as errors; the exit status
is the one the tool gives without --junit. The reports of two machines merged into one keep every
suite and case apart, each with its hostname and the time its outcome was recorded. Names are UTF-8
as they are. The report is written whole or not at all, never through a link and never over the
result file it reads; a usage mistake has an exit status of its own."""
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
TOOL = REPO / "dist" / "native" / "orvanta-result"
TESTS = ("scroll", "move", "do-nothing")
EXIT_USAGE = 64
EXIT_REPORT_NOT_WRITTEN = 73

SKIPPED = ("skipped", "Skipped")
PROBLEM = ("failure", "There is a problem with your graphic card.")
UNDETERMINED = ("failure", "Can't determinate if a problem was coused by your graphic card.")
UNDEFINED = ("failure", "Undefined result code.")
NO_DRIVER = ("failure", "No driver was found")
DRIVER_ERROR = ("failure", "Error while communicating with driver")
PASSED = None

# The finished runs of the reader's table: (flags and verdicts as Orvanta records them,
# scroll/move/nothing, the exit status, the state, per test what its test case holds).
FINISHED = [
    ((0, 0, 0, 0, 1, 0), 0, "successful", [PASSED, PASSED, SKIPPED]),
    ((1, 0, 1, 0, 1, 0), 0, "successful", [SKIPPED, SKIPPED, SKIPPED]),
    ((0, 3, 1, 7, 1, 0), 3, "cannot_tell", [UNDETERMINED, SKIPPED, SKIPPED]),
    ((0, 0, -2, 0, 0, -1), 5, "start_refused", [PASSED, DRIVER_ERROR, UNDEFINED]),
    ((-1, 0, -1, 0, -1, 0), 4, "no_driver", [NO_DRIVER, NO_DRIVER, NO_DRIVER]),
    ((0, 1, 0, 0, 1, 0), 1, "card_problem", [PROBLEM, PASSED, SKIPPED]),
    ((-2, 0, 0, 3, 0, 1), 1, "card_problem", [DRIVER_ERROR, UNDETERMINED, PROBLEM]),
    ((5, 0, 0, 0, 1, 0), 2, "unreadable", [("error", "unknown flag 5"), PASSED, SKIPPED]),
    ((-1, 0, 0, 1, 1, 0), 2, "unreadable", [NO_DRIVER, PROBLEM, SKIPPED]),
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
RECORDED_AT = 1799083877  # 2027-01-04T17:31:17 UTC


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

    def result_file(self, data, name=b"result.bin"):
        path = os.path.join(os.fsencode(self.dir), name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (RECORDED_AT, RECORDED_AT))
        return path

    def report(self, data, name=b"result.bin", *options):
        """(exit status, the parsed report, the exit status and words without --junit)."""
        path = self.result_file(data, name)
        report = self.dir / "junit.xml"
        report.unlink(missing_ok=True)
        with_junit = self.run_tool("--file", path, "--junit", report, *options)
        without = self.run_tool("--file", path)
        self.assertEqual(with_junit.stdout, without.stdout, "--junit changes nothing else the tool says")
        return with_junit.returncode, ElementTree.parse(report).getroot(), without.returncode

    def assert_suite(self, root, cases, status, state, machine=None):
        """The one suite, its counts, its properties and its cases, each holding `cases[i]`."""
        machine = machine or socket.gethostname()
        self.assertEqual(root.tag, "testsuites")
        suites = list(root)
        self.assertEqual([s.tag for s in suites], ["testsuite"])
        suite = suites[0]
        kinds = [c[0] if c else None for c in cases]
        counts = {"tests": "3", "failures": str(kinds.count("failure")), "errors": str(kinds.count("error")),
                  "skipped": str(kinds.count("skipped")), "time": "0"}
        for element in (root, suite):
            self.assertEqual({k: element.get(k) for k in counts}, counts)
        self.assertEqual((suite.get("name"), suite.get("hostname")), ("Orvanta on " + machine, machine))
        properties = {p.get("name"): p.get("value") for p in suite.find("properties")}
        self.assertEqual((properties["state"], properties["exit_status"], properties["machine"]),
                         (state, str(status), machine))
        testcases = suite.findall("testcase")
        self.assertEqual([c.get("name") for c in testcases], ["%s on %s" % (t, machine) for t in TESTS])
        for testcase, expected in zip(testcases, cases):
            with self.subTest(test=testcase.get("name")):
                self.assertEqual((testcase.get("classname"), testcase.get("time")), ("Orvanta", "0"))
                held = [(child.tag, child.get("message")) for child in testcase]
                self.assertEqual(held, [expected] if expected else [])
        return suite, properties

    def test_each_finished_run_of_the_readers_table_as_junit(self):
        for outcome, status, state, cases in FINISHED:
            with self.subTest(outcome=outcome):
                code, root, code_without = self.report(file_of(outcome))
                self.assertEqual((code, code_without), (status, status))
                suite, properties = self.assert_suite(root, cases, status, state)
                # The outcome records no time: the file's last write is when Orvanta wrote it.
                self.assertEqual(suite.get("timestamp"), "2027-01-04T17:31:17")
                self.assertEqual(properties["timestamp_source"], "the result file's last modification (UTC)")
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
        code, root, _ = self.report(b"", b"absent.bin")
        os.unlink(self.dir / "absent.bin")
        result = self.run_tool("--file", self.dir / "absent.bin", "--junit", self.dir / "junit.xml")
        self.assertEqual(result.returncode, 2)
        suite = ElementTree.parse(self.dir / "junit.xml").getroot().find("testsuite")
        self.assertNotIn("timestamp", suite.attrib, "no result, no time of one")
        properties = {p.get("name"): p.get("value") for p in suite.find("properties")}
        self.assertEqual(properties["timestamp_source"], "none: the result file was not read")

    def test_two_machines_reports_merged_keep_every_suite_and_case_apart(self):
        # Machine 1 passes, machine 2 finds a card problem: merged as a build server merges
        # (the suites side by side), machine 2's failure must not hide behind machine 1's pass.
        merged = ElementTree.Element("testsuites")
        for machine, outcome, when in (("lab-1", (0, 0, 0, 0, 1, 0), RECORDED_AT),
                                       ("lab-2", (0, 0, 0, 1, 1, 0), RECORDED_AT + 90)):
            path = self.result_file(file_of(outcome), machine.encode() + b".bin")
            os.utime(path, (when, when))
            report = self.dir / (machine + ".xml")
            result = self.run_tool("--file", path, "--junit", report, "--machine", machine)
            self.assertEqual(result.returncode, 1 if machine == "lab-2" else 0)
            merged.extend(ElementTree.parse(report).getroot())
        suites = merged.findall("testsuite")
        self.assertEqual([(s.get("name"), s.get("hostname"), s.get("timestamp")) for s in suites],
                         [("Orvanta on lab-1", "lab-1", "2027-01-04T17:31:17"),
                          ("Orvanta on lab-2", "lab-2", "2027-01-04T17:32:47")])
        keys = [(c.get("classname"), c.get("name")) for c in merged.iter("testcase")]
        self.assertEqual(len(set(keys)), 6, "duplicate case names: %s" % keys)
        failed = [c.get("name") for c in merged.iter("testcase") if c.find("failure") is not None]
        self.assertEqual(failed, ["move on lab-2"])

    def test_names_are_utf8_as_they_are(self):
        # (file name bytes, --machine, what the report and JSON say): UTF-8 stays itself, markup
        # is escaped, a byte that is no UTF-8 or that XML cannot hold is U+FFFD.
        cases = [
            (b"r\xc3\xa9sultat.bin", "Pr\u00fcfstand-\u00df", "r\u00e9sultat.bin"),
            (b"\xe2\x82\xac-\xf0\x9f\x96\xa5.bin", "\u6d4b\u8bd5", "\u20ac-\U0001f5a5.bin"),
            (b"r<&>\"'\x01\xe9.bin", "a<b>&\"c'", "r<&>\"'\ufffd\ufffd.bin"),
        ]
        for name, machine, shown in cases:
            with self.subTest(name=name):
                code, root, _ = self.report(file_of((0, 1, 0, 0, 1, 0)), name, "--machine", machine)
                self.assertEqual(code, 1)
                _, properties = self.assert_suite(root, [PROBLEM, PASSED, SKIPPED], 1, "card_problem", machine)
                self.assertEqual(properties["source"], str(self.dir) + "/" + shown)
                written = (self.dir / "junit.xml").read_bytes()
                self.assertNotIn(b"\x01", written)
                self.assertNotIn("\u00c3".encode(), written, "read twice in a code page")
                result = self.run_tool("--json", "--file", os.path.join(os.fsencode(self.dir), name))
                report = json.loads(result.stdout)
                self.assertEqual(report["source"], str(self.dir) + "/" + shown.replace("\ufffd\ufffd", "\x01\ufffd"))

    def test_the_report_is_written_whole_never_through_a_link_nor_over_the_result(self):
        result = self.dir / "result.bin"
        result.write_bytes(file_of((0, 0, 0, 0, 1, 0)))
        victim = self.dir / "owned-by-someone-else"
        folder = self.dir / "folder"
        folder.mkdir()
        other_name = self.dir / "other-name.bin"
        other_name.symlink_to(result)

        def link_to_victim(report):
            report.symlink_to(victim)

        def dangling_link(report):
            report.symlink_to(self.dir / "nowhere")

        def old_report(report):
            report.write_text("old report")

        # (what is at the report's name, the --file given, the report's name, status, words on
        # standard error; then the victim, the result and the old report are as they were).
        cases = [
            ("a link to another file", link_to_victim, result, "junit.xml", EXIT_REPORT_NOT_WRITTEN, "is a link"),
            ("a dangling link", dangling_link, result, "junit.xml", EXIT_REPORT_NOT_WRITTEN, "is a link"),
            ("the result file by its own name", None, result, "result.bin", EXIT_USAGE, "name the same file"),
            ("the result file read through a link", None, other_name, "result.bin", EXIT_REPORT_NOT_WRITTEN,
             "is the result file being read"),
            ("a folder", None, result, "folder", EXIT_REPORT_NOT_WRITTEN, "is a folder"),
            ("in a folder that is not there", None, result, "no-such-folder/junit.xml", EXIT_REPORT_NOT_WRITTEN,
             "cannot create a new file in its folder"),
            ("an old report", old_report, result, "junit.xml", 0, None),
        ]
        for what, prepare, source, name, status, words in cases:
            with self.subTest(what):
                victim.write_text("root's file")
                report = self.dir / name
                if report.is_symlink() or report.is_file():
                    if report != result:
                        report.unlink()
                if prepare:
                    prepare(report)
                old_inode = report.lstat().st_ino if report.exists() or report.is_symlink() else None
                run = self.run_tool("--file", source, "--junit", report)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(victim.read_text(), "root's file")
                self.assertEqual(result.read_bytes(), file_of((0, 0, 0, 0, 1, 0)))
                if words:
                    self.assertIn(("the JUnit report cannot be written: " if status != EXIT_USAGE else "")
                                  + words, run.stderr.decode())
                else:
                    self.assertEqual(run.stderr, b"")
                    self.assertEqual(ElementTree.parse(report).getroot().tag, "testsuites")
                    self.assertNotEqual(report.lstat().st_ino, old_inode, "written in place, not renamed")
                    self.assertEqual(report.stat().st_mode & 0o777, 0o666 & ~self.umask())
                leftovers = sorted(p.name for p in self.dir.iterdir() if p.name.startswith("."))
                self.assertEqual(leftovers, [], "a temporary file left behind")

    def test_a_folder_it_cannot_write_keeps_the_old_report(self):
        if os.geteuid() == 0:
            self.skipTest("root writes into any folder")
        result = self.dir / "result.bin"
        result.write_bytes(file_of((0, 0, 0, 0, 1, 0)))
        shared = self.dir / "shared"
        shared.mkdir()
        report = shared / "junit.xml"
        report.write_text("old report")
        shared.chmod(0o555)
        self.addCleanup(shared.chmod, 0o755)
        run = self.run_tool("--file", result, "--junit", report)
        self.assertEqual(run.returncode, EXIT_REPORT_NOT_WRITTEN)
        self.assertIn("cannot create a new file in its folder", run.stderr.decode())
        self.assertEqual(report.read_text(), "old report")

    def test_a_usage_mistake_has_its_own_exit_status(self):
        path = self.result_file(file_of((0, 0, 0, 0, 1, 0)))
        report = self.dir / "junit.xml"
        cases = [
            ((), "give --file PATH or --registry"),
            (("--file",), "--file needs a value"),
            (("--file", path, "--junit"), "--junit needs a value"),
            (("--file", path, "--bogus"), "unknown argument '--bogus'"),
            (("--file", path, "--file", path), "give one of --file and --registry, once"),
            (("--file", path, "--junit", report, "--junit", report), "give --junit once"),
            (("--file", path, "--machine", "lab-1"), "--machine names the machine in the --junit report"),
            (("--file", path, "--junit", report, "--machine", ""), "--machine takes a name of 1 to 255 bytes"),
            (("--file", path, "--junit", report, "--machine", "x" * 256), "--machine takes a name of 1 to 255"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                run = self.run_tool(*args)
                self.assertEqual((run.returncode, run.stdout), (EXIT_USAGE, b""))
                self.assertIn(words, run.stderr.decode())
                self.assertFalse(report.exists(), "a report written for a command line that cannot run")

    @staticmethod
    def umask():
        mask = os.umask(0)
        os.umask(mask)
        return mask


if __name__ == "__main__":
    unittest.main()
