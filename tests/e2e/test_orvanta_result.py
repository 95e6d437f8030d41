"""orvanta-result reads back what a real Orvanta run recorded, as the modem's installer would: the
result file and the registry values give the same outcome in words and as JSON, with the exit
status the installer acts on; a run under way, and values that did not come from Orvanta (short
files, wrong types, a missing key), are reported as unreadable, never guessed at."""
import json
import struct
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

    def test_a_verdict_of_undetermined_reads_as_a_problem_from_file_and_registry_alike(self):
        self.sim.script(Verdict_101=3)
        path = self.run_recorded("/TS0", "/TM1", self.sim.name)
        code, out, err = self.read("--file", self.s.c_path(path))
        self.assertEqual((code, err), (1, ""))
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
            del report["source"], report["registry_view"]
        self.assertEqual(from_file, from_registry)
        self.assertEqual(from_file["state"], "problem")
        tests = from_file["tests"]
        self.assertEqual([(tests[t]["flag"], tests[t]["verdict"]) for t in ("scroll", "move", "nothing")],
                         [(FLAG_SKIPPED, 0), (FLAG_EXECUTED, 3), (FLAG_SKIPPED, 0)])

    def test_successful_run_exits_0_and_a_run_without_driver_exits_1(self):
        self.run_recorded("/TS0", "/TM1", "/N", self.sim.name)
        self.assertEqual(self.read("--registry", self.root)[0], 0)
        self.s.reg_delete_key(self.root)
        path = self.run_recorded("/TS0", "/TM1", "no-such-driver")
        code, report = self.read_json("--registry", self.root)
        self.assertEqual(code, 1)
        self.assertEqual([report["tests"][t]["flag"] for t in ("scroll", "move", "nothing")], [FLAG_NO_DRIVER] * 3)
        self.assertEqual(self.read("--file", self.s.c_path(path))[0], 1)

    def test_a_real_runs_problem_verdict_is_a_junit_failure_with_the_dialogs_words(self):
        self.sim.script(Verdict_101=1)
        self.run_recorded("/TS0", "/TM1", self.sim.name)
        report = self.dir / "junit.xml"
        code, out, err = self.read("--junit", self.s.c_path(report), "--registry", self.root)
        self.assertEqual((code, err), (1, ""))
        self.assertIn("Move test:       executed: there is a problem with the graphic card\n", out)
        suite = ElementTree.parse(report).getroot().find("testsuite")
        properties = {p.get("name"): p.get("value") for p in suite.find("properties")}
        self.assertEqual(properties["source"], self.root + KEY_SUFFIX)
        self.assertRegex(properties["registry_view"], r"^(32|64)-bit")
        held = [(c.get("name"), [(e.tag, e.get("message")) for e in c]) for c in suite.findall("testcase")]
        self.assertEqual(held, [("scroll", [("skipped", "Skipped")]),
                                ("move", [("failure", "There is a problem with your graphic card.")]),
                                ("do-nothing", [("skipped", "Skipped")])])

    def test_a_run_under_way_is_not_finished(self):
        # What the main window's creation writes before the tests run.
        self.s.reg_add(self.key, "Running", "REG_DWORD", 0)
        code, out, err = self.read("--registry", self.root)
        self.assertEqual((code, out, err), (2, "The run has not finished (running mark 0).\n", ""))
        path = self.result_file(struct.pack("<7i", 0, 0, 0, 0, 0, 1, 0))
        code, report = self.read_json("--file", self.s.c_path(path))
        self.assertEqual((code, report["state"], report["tests"]), (2, "running", None))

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
        self.assertEqual((code, out), (2, ""))
        self.assertIn("give --file PATH or --registry", err)
        code, out, err = self.read("--help")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("Usage: orvanta-result"))
        code, out, err = self.read("--version")
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^orvanta-result [0-9]+(\.[0-9]+)+\n$")
