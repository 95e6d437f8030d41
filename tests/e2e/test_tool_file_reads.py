"""How the tools read the file they are given, on the Linux builds and in the Windows images: a
tool reads the file once and everything it says comes from that read; what is not a readable
regular file (a folder, a file whose read fails part-way, a pipe) is refused with exit status 2
and a reason, never taken for an empty file. lumbrix-check.exe imports none of the platform's
profile functions, which would read the file again by its path."""
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from pe_image import PeImage

REPO = Path(__file__).resolve().parents[2]
NATIVE = REPO / "dist" / "native"


def run(tool, *args):
    path = NATIVE / tool
    if not path.is_file():
        raise AssertionError("%s is missing: build it with `make native`" % path)
    return subprocess.run([str(path)] + list(args), capture_output=True, timeout=60, stdin=subprocess.DEVNULL)


class ToolFileReadsTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="tool-reads-"))
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.dir)]))

    def test_what_is_not_a_readable_file_is_refused_with_status_2_by_the_linux_builds(self):
        folder = self.dir / "Lumbrix.dat"
        folder.mkdir()
        fifo = self.dir / "pipe.dat"
        os.mkfifo(fifo)  # no writer: reading it would wait for ever
        cases = [
            # (what, path, reason on standard error)
            ("a folder", str(folder), "is a folder, not a file"),
            # /proc/self/mem is a regular file whose read at offset 0 fails (EIO): a read error.
            ("a file whose read fails", "/proc/self/mem", "cannot read the file: Input/output error"),
            ("a pipe", str(fifo), "is not a regular file"),
            ("a missing file", str(self.dir / "absent.dat"), "cannot open the file: No such file or directory"),
        ]
        for what, path, reason in cases:
            for tool, args in (("lumbrix-check", [path]), ("lumbrix-check", ["--json", path]),
                               ("orvanta-result", ["--file", path])):
                with self.subTest(what, tool=tool, args=args):
                    result = run(tool, *args)
                    self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                    self.assertIn(reason, result.stderr.decode())
                    if tool == "lumbrix-check" and "--json" in args:
                        # One object still, for a pipeline: the state of the read, and nothing of the file.
                        report = json.loads(result.stdout)
                        self.assertEqual(report["read"]["state"], "cannot_read")
                        self.assertIn(reason, report["read"]["reason"])
                        self.assertEqual((report["exit_status"], report["findings"], report["dde_commands"]),
                                         (2, [], []))
                    elif tool == "lumbrix-check":
                        self.assertEqual(result.stdout, b"", "nothing is said about a file that was not read")

    def test_a_readable_file_is_still_read_after_the_refusals(self):
        # The same file through a path with a folder and a link in it reads as itself.
        (self.dir / "sub").mkdir()
        target = self.dir / "sub" / "Lumbrix.dat"
        target.write_bytes(b"[Program Group]\r\nFoldName=Tools\r\n[FoldItem]\r\nNumOfFoldItem=1\r\n0=C:\\a.exe,A\r\n")
        (self.dir / "link.dat").symlink_to(target)
        for path in (target, self.dir / "link.dat"):
            with self.subTest(path=path.name):
                result = run("lumbrix-check", str(path))
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertIn(b"[CreateGroup(Tools,1)]", result.stdout)

    def test_lumbrix_check_exe_reads_the_file_once_without_the_profile_functions(self):
        for arch in ("x86_64", "i686"):
            path = REPO / "dist" / arch / "lumbrix-check.exe"
            if arch == "i686" and not path.is_file():
                continue  # the i686 tree is built only for the full run
            with self.subTest(arch=arch):
                functions = ["%s!%s" % (dll.lower(), name)
                             for dll, names in PeImage(path).imported_functions().items() for name in names]
                self.assertIn("kernel32.dll!CreateFileA", functions)
                self.assertEqual([f for f in functions if "PrivateProfile" in f], [],
                                 "a profile function reads the file again, by its path")


if __name__ == "__main__":
    unittest.main()
