"""orvanta-result reads back what a real Orvanta run recorded, as the modem's installer would: the
result file and the registry values give the same outcome in words and as JSON, with the exit
status the installer acts on; a run under way, and values that did not come from Orvanta (short
files, wrong types, a missing key), are reported as unreadable, never guessed at. The Windows
build takes its names as UTF-16 and writes its JUnit report whole, never over the result file."""
import calendar
import json
import struct
import time
import xml.etree.ElementTree as ElementTree

from orvanta_e2e import OrvantaTestCase, FLAG_EXECUTED, FLAG_SKIPPED, FLAG_NO_DRIVER, KEY_SUFFIX


class OrvantaResultTest(OrvantaTestCase):

    def read(self, *args):
        """(exit status, stdout, stderr) of orvanta-result.exe ARGS; the line naming the registry
        view that words from the registry start with (test_registry_view.py reads it) is taken off."""
        result = self.s.run_console_tool(self.s.exe("orvanta-result.exe"), list(args), timeout=60)
        out = result.stdout.replace("\r\n", "\n")
        if "--registry" in args and "--json" not in args and "--help" not in args:
            first, _, out = out.partition("\n")
            self.assertTrue(first.startswith("Registry view: "), first)
        return result.returncode, out, result.stderr.replace("\r\n", "\n")

    def read_json(self, *args):
        code, out, err = self.read("--json", *args)
        self.assertEqual(err, "")
        report = json.loads(out)
        self.assertEqual(report["exit_status"], code)
        return code, report

    def run_recorded(self, *args):
        path = self.result_file(b"")
        self.assertEqual(self.run_orvanta("/A", "/R", self.root, "/F", self.file_arg(path), *args), 0)
        return path

    def test_a_verdict_of_undetermined_reads_as_cannot_tell_from_file_and_registry_alike(self):
        self.sim.script(Verdict_101=3)
        path = self.run_recorded("/TS0", "/TM1", self.sim.name)
        code, out, err = self.read("--file", self.s.c_path(path))
        self.assertEqual((code, err), (3, ""))
        self.assertEqual(out, "The run has finished (running mark 1).\n"
                              "Scroll test:     skipped\n"
                              "Move test:       executed: it cannot be told whether the graphic card caused a "
                              "problem\n"
                              "Do-nothing test: skipped\n")
        code_file, from_file = self.read_json("--file", self.s.c_path(path))
        code_reg, from_registry = self.read_json("--registry", self.root)
        self.assertEqual(code_file, code_reg)
        self.assertEqual(from_registry["source"], self.root + KEY_SUFFIX)
        self.assertIsNone(from_file["registry_view"])
        for report in (from_file, from_registry):
            del report["source"], report["registry_view"], report["recorded"], report["recorded_from"]
        self.assertEqual(from_file, from_registry)
        self.assertEqual((from_file["state"], from_file["reason"]), ("cannot_tell", None))
        tests = from_file["tests"]
        self.assertEqual([(tests[t]["flag"], tests[t]["verdict"]) for t in ("scroll", "move", "nothing")],
                         [(FLAG_SKIPPED, 0), (FLAG_EXECUTED, 3), (FLAG_SKIPPED, 0)])

    def test_successful_run_exits_0_a_run_without_driver_4_and_a_refused_start_5(self):
        self.run_recorded("/TS0", "/TM1", "/N", self.sim.name)
        self.assertEqual(self.read("--registry", self.root)[0], 0)
        self.s.reg_delete_key(self.root)
        path = self.run_recorded("/TS0", "/TM1", "no-such-driver")
        code, report = self.read_json("--registry", self.root)
        self.assertEqual((code, report["state"]), (4, "no_driver"))
        self.assertEqual([report["tests"][t]["flag"] for t in ("scroll", "move", "nothing")], [FLAG_NO_DRIVER] * 3)
        self.assertEqual(self.read("--file", self.s.c_path(path))[0], 4)
        self.s.reg_delete_key(self.root)
        self.sim.script(Status_Start_101=5)
        path = self.run_recorded("/TS0", "/TM1", self.sim.name)
        code, report = self.read_json("--file", self.s.c_path(path))
        self.assertEqual((code, report["state"], report["tests"]["move"]["flag"]), (5, "start_refused", -2))

    def test_a_real_runs_problem_verdict_is_a_junit_failure_with_the_dialogs_words(self):
        self.sim.script(Verdict_101=1)
        before = int(time.time()) - 2
        self.run_recorded("/TS0", "/TM1", self.sim.name)
        after = int(time.time()) + 2
        report = self.dir / "junit.xml"
        code, out, err = self.read("--junit", self.s.c_path(report), "--registry", self.root)
        self.assertEqual((code, err), (1, ""))
        self.assertIn("Move test:       executed: there is a problem with the graphic card\n", out)
        suite = ElementTree.parse(report).getroot().find("testsuite")
        properties = {p.get("name"): p.get("value") for p in suite.find("properties")}
        self.assertEqual(properties["source"], self.root + KEY_SUFFIX)
        self.assertRegex(properties["registry_view"], r"^(32|64)-bit")
        # The values hold no time: the key's last write (the running mark, written last) is when
        # the run recorded them; the machine is this computer, by its name.
        self.assertEqual(properties["timestamp_source"], "the result key's last write time (UTC)")
        recorded = calendar.timegm(time.strptime(suite.get("timestamp"), "%Y-%m-%dT%H:%M:%S"))
        self.assertTrue(before <= recorded <= after, (before, suite.get("timestamp"), after))
        host = suite.get("hostname")
        self.assertTrue(host, "no hostname")
        self.assertEqual(suite.get("name"), "Orvanta on " + host)
        held = [(c.get("name"), [(e.tag, e.get("message")) for e in c]) for c in suite.findall("testcase")]
        self.assertEqual(held, [("scroll on " + host, [("skipped", "Skipped")]),
                                ("move on " + host, [("failure", "There is a problem with your graphic card.")]),
                                ("do-nothing on " + host, [("skipped", "Skipped")])])

    def test_names_outside_the_ansi_code_page_reach_their_files_and_the_report_whole(self):
        # The arguments arrive as UTF-16: a name no ANSI code page holds opens its file, and the
        # report says it in UTF-8 as it is, once (not read again in a code page).
        folder = self.dir / "r\u00e9sultats-\u6d4b\u8bd5"
        folder.mkdir()
        path = folder / "\u20ac-\u0416.bin"
        path.write_bytes(struct.pack("<7i", 1, 0, 0, 1, 0, 1, 0))
        report = folder / "\u00e9t\u00e9.xml"
        code, out, err = self.read("--junit", self.s.c_path(report), "--machine", "Pr\u00fcfstand", "--file",
                                   self.s.c_path(path))
        self.assertEqual((code, err), (0, ""))
        suite = ElementTree.parse(report).getroot().find("testsuite")
        properties = {p.get("name"): p.get("value") for p in suite.find("properties")}
        self.assertEqual(properties["source"], self.s.c_path(path))
        self.assertEqual((suite.get("name"), suite.get("hostname")), ("Orvanta on Pr\u00fcfstand", "Pr\u00fcfstand"))
        code, report_json = self.read_json("--file", self.s.c_path(path))
        self.assertEqual((code, report_json["source"]), (0, self.s.c_path(path)))

    def test_the_report_never_goes_over_the_result_file_nor_through_a_link(self):
        path = self.result_file(struct.pack("<7i", 1, 0, 0, 1, 0, 1, 0))
        recorded = path.read_bytes()
        # The same file by its own name (a usage mistake) and by another (a second name for it).
        code, _, err = self.read("--junit", self.s.c_path(path), "--file", self.s.c_path(path))
        self.assertEqual(code, 64)
        self.assertIn("name the same file", err)
        code, _, err = self.read("--junit", self.s.win_path(path), "--file", self.s.c_path(path))
        self.assertEqual(code, 73)
        self.assertIn("is the result file being read", err)
        self.assertEqual(path.read_bytes(), recorded)
        # A link at the report's name (Wine shows a Unix link as the file it points at): the
        # report replaces the link, never the file behind it.
        victim = self.dir / "victim.txt"
        victim.write_text("someone else's file")
        link = self.dir / "junit.xml"
        link.symlink_to(victim)
        # (c_path resolves links: the name is made from its folder's.)
        code, _, err = self.read("--junit", self.s.c_path(self.dir) + "\\junit.xml", "--file", self.s.c_path(path))
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(victim.read_text(), "someone else's file")
        self.assertFalse(link.is_symlink())
        self.assertEqual(ElementTree.parse(link).getroot().tag, "testsuites")
        # A folder is no report; nothing is left beside it.
        code, _, err = self.read("--junit", self.s.c_path(self.dir), "--file", self.s.c_path(path))
        self.assertEqual(code, 73)
        self.assertIn("the JUnit report cannot be written", err)
        self.assertEqual(sorted(p.name for p in self.dir.parent.iterdir() if p.name.endswith(".tmp")), [])

    def test_a_run_under_way_is_not_finished(self):
        # What the main window's creation writes before the tests run.
        self.s.reg_add(self.key, "Running", "REG_DWORD", 0)
        code, out, err = self.read("--registry", self.root)
        self.assertEqual((code, out, err), (2, "The run has not finished (running mark 0).\n", ""))
        path = self.result_file(struct.pack("<7i", 0, 0, 0, 0, 0, 1, 0))
        code, report = self.read_json("--file", self.s.c_path(path))
        self.assertEqual((code, report["state"], report["tests"]), (2, "running", None))
        self.assertEqual(report["reason"], "the run has not finished (running mark 0)")

    def test_values_orvanta_never_writes_are_unreadable(self):
        cases = [
            ("Running as text", lambda: self.s.reg_add(self.key, "Running", "REG_SZ", "1"),
             "the value Running is not a 4-byte REG_DWORD (type 1, 2 bytes)"),
            ("a result as 8 bytes", lambda: (self.s.reg_add(self.key, "Running", "REG_DWORD", 1),
                                             self.s.reg_add(self.key, "ScrollFlag", "REG_QWORD", 0)),
             "the value ScrollFlag is not a 4-byte REG_DWORD (type 11, 8 bytes)"),
            ("a result missing", lambda: self.s.reg_add(self.key, "Running", "REG_DWORD", 1),
             "the value ScrollFlag is missing"),
            ("running mark 7", lambda: self.s.reg_add(self.key, "Running", "REG_DWORD", 7),
             "the running mark is 7, neither 0 nor 1"),
        ]
        for what, prepare, problem in cases:
            with self.subTest(what):
                self.s.reg_delete_key(self.root)
                prepare()
                code, out, err = self.read("--registry", self.root)
                self.assertEqual((code, out), (2, ""))
                self.assertEqual(err, "orvanta-result: %s%s: %s\n" % (self.root, KEY_SUFFIX, problem))
        self.s.reg_delete_key(self.root)
        code, out, err = self.read("--registry", self.root)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("the key cannot be opened", err)
        code, out, err = self.read("--registry", self.root.replace("HKEY_CURRENT_USER", "hkey_current_user"))
        self.assertEqual((code, out), (2, ""))
        self.assertIn("does not start with HKEY_CLASSES_ROOT", err)

    def test_short_and_missing_files_are_unreadable(self):
        for size in (0, 4, 27):
            with self.subTest(size=size):
                path = self.result_file(struct.pack("<7i", 1, 0, 0, 0, 0, 1, 0)[:size])
                code, out, err = self.read("--file", self.s.c_path(path))
                self.assertEqual((code, out), (2, ""))
                self.assertIn("holds %d bytes, fewer than 28" % size, err)
        code, out, err = self.read("--file", self.s.c_path(self.dir / "absent.bin"))
        self.assertEqual((code, out), (2, ""))
        self.assertIn("cannot open", err)

    def test_usage_help_and_version(self):
        code, out, err = self.read()
        self.assertEqual((code, out), (64, ""))
        self.assertIn("give --file PATH or --registry", err)
        code, out, err = self.read("--help")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("Usage: orvanta-result"))
        code, out, err = self.read("--version")
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^orvanta-result [0-9]+(\.[0-9]+)+\n$")
