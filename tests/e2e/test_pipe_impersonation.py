"""A name from outside the program (the file a tool is given, Orvanta's result file, its
driver name) may name a named pipe, whose server could then act as the elevated program
that opened it. Every such open asks the system to let the other side identify the caller
only (SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION), and the driver's device, opened
with those flags, still opens.

What a pipe's server is then allowed cannot be shown under Wine: it impersonates the
server's own token at SecurityImpersonation whatever its client asked (measured with Wine
8.0 and 10.0: ImpersonateNamedPipeClient succeeds and the thread's token reads
SecurityImpersonation for every client). What the programs ask of the system can: Wine's
file trace (WINEDEBUG=trace+file) writes each CreateFileW with the flags it was given, so
each shipped program is run on its real inputs and its open of the name read back there."""
import re
import struct
import unittest

from orvanta_e2e import FLAG_SKIPPED, OrvantaTestCase

SECURITY_SQOS_PRESENT = 0x00100000
SECURITY_IDENTIFICATION = 0x00010000
# The level and the two options that ride with it (context tracking, effective only).
SQOS_BITS = 0x001F0000
TRACE = {"WINEDEBUG": "-all,trace+file"}
# 0024:trace:file:CreateFileW L"C:\\dir\\x.dat" GENERIC_READ FILE_SHARE_READ  creation 3 attributes 0x110080
CREATE_FILE = re.compile(r':trace:file:CreateFileW L"((?:[^"\\]|\\.)*)" .* attributes 0x([0-9a-fA-F]+)\s*$')


def opens(trace):
    """[(path, flags and attributes)] of every CreateFileW in a trace, in order."""
    found = []
    for line in trace.splitlines():
        match = CREATE_FILE.search(line)
        if match:
            found.append((re.sub(r"\\(.)", r"\1", match.group(1)), int(match.group(2), 16)))
    return found


class NamesFromOutsideAreOpenedForIdentificationOnlyTest(OrvantaTestCase):
    def traced(self, exe, *args):
        """The exit status and the opens of one traced run of a shipped program."""
        proc = self.s.start(self.s.exe(exe), [str(a) for a in args], env=TRACE)
        self.addCleanup(self._end, proc)
        code = proc.wait(60)
        return code, opens(proc.stderr)

    def assert_identify_only(self, found, path):
        flags = [f for p, f in found if p.lower() == path.lower()]
        self.assertTrue(flags, "no CreateFileW of %s among %s" % (path, [p for p, _ in found][-20:]))
        for f in flags:
            self.assertEqual(f & SQOS_BITS, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, hex(f))

    def test_a_pipe_server_named_by_a_tools_file_would_only_identify_the_caller(self):
        dat = self.dir / "Lumbrix.dat"
        dat.write_bytes(b"[Program Group]\r\nFoldName=Tools\r\n")
        result = self.result_file(struct.pack("<7i", 1, 0, 0, 0, 0, 1, 0))
        cases = [
            # (tool, its arguments, the name it opens)
            ("lumbrix-check.exe", [self.s.c_path(dat)], self.s.c_path(dat)),
            ("orvanta-result.exe", ["--file", self.s.c_path(result)], self.s.c_path(result)),
        ]
        for tool, args, name in cases:
            with self.subTest(tool=tool):
                code, found = self.traced(tool, *args)
                self.assertIn(code, (0, 1), "the tool did not read the file")
                self.assert_identify_only(found, name)

    def test_orvanta_results_report_is_created_for_identification_only(self):
        # The report is written to a new file beside its name, then renamed over it: both the
        # look at what is there and the new file are opens of an outside name.
        result = self.result_file(struct.pack("<7i", 1, 0, 0, 0, 0, 1, 0))
        report = self.dir / "junit.xml"
        report.write_text("old report")
        code, found = self.traced("orvanta-result.exe", "--junit", self.s.c_path(report), "--file",
                                  self.s.c_path(result))
        self.assertEqual(code, 0)
        self.assertTrue(report.read_text().startswith("<?xml"))
        beside = self.s.c_path(self.dir).lower() + "\\.junit.xml."
        new_files = [(p, f) for p, f in found if p.lower().startswith(beside)]
        self.assertTrue(new_files, "no CreateFileW of a new file beside the report: %s" % [p for p, _ in found][-20:])
        self.assert_identify_only(found, self.s.c_path(report))
        for path, flags in new_files:
            self.assertEqual(flags & SQOS_BITS, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, (path, hex(flags)))

    def test_orvanta_opens_its_result_file_and_the_driver_for_identification_only_and_finds_the_driver(self):
        path = self.result_file(b"\xbd" * 28)
        code, found = self.traced("Orvanta.exe", "/A", "/TS0", "/TM0", "/F", self.file_arg(path), self.sim.name)
        self.assertEqual(code, 0)
        # The result file twice (the start marker, the recording), the device at the first paint.
        self.assert_identify_only(found, self.file_arg(path))
        self.assert_identify_only(found, self.sim.device)
        # Opened with those flags the device still opens: the run found its driver.
        self.assertEqual(self.file_values(path)[0], 1)
        self.assertEqual(self.file_values(path)[1::2], (FLAG_SKIPPED,) * 3)
        self.assertIn("OPEN", [r.kind for r in self.sim.events()])


if __name__ == "__main__":
    unittest.main()
