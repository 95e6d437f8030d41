"""The release archive a driver package takes: made by scripts/make_release.py from what
the builds put in dist/, unpacked here and checked the way its receiver would: the list
of files, every line of SHA256SUMS against the bytes, the programs' version resources
against the file VERSION, and the same bytes when it is made again."""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib
from pathlib import Path

from pe_image import PeImage

REPO = Path(__file__).resolve().parents[2]
PROGRAMS = ("Orvanta.exe", "Lumbrix.exe")
TOOLS = ("lumbrix-check.exe", "orvanta-result.exe")


def make_release(out):
    # The release as the builds made it: unsigned, whatever key the environment names
    # (e2e.test_release_signing checks the signed one).
    environment = {key: value for key, value in os.environ.items() if not key.startswith("ORVANTA_SIGN")}
    subprocess.run([sys.executable, str(REPO / "scripts" / "make_release.py"), "--out", str(out)],
                   check=True, stdout=subprocess.DEVNULL, timeout=120, env=environment)


class ReleaseArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = (REPO / "VERSION").read_text().strip()
        cls.folder = "orvanta-lumbrix-%s" % cls.version
        cls.tmp = tempfile.TemporaryDirectory(prefix="release-test-")
        cls.out = Path(cls.tmp.name)
        make_release(cls.out / "first")
        cls.archive = cls.out / "first" / (cls.folder + ".zip")
        cls.unpacked = cls.out / "unpacked"
        with zipfile.ZipFile(cls.archive) as archive:
            cls.names = sorted(archive.namelist())
            archive.extractall(cls.unpacked)
        cls.root = cls.unpacked / cls.folder

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_archive_holds_both_architectures_the_driver_and_the_documents(self):
        drivers = sorted("%s/modemsim.sys" % p.parent.name for p in (REPO / "dist").glob("*/modemsim.sys"))
        self.assertIn("x86_64/modemsim.sys", drivers)
        expected = sorted(
            ["%s/%s/%s" % (self.folder, arch, program) for arch in ("i686", "x86_64")
             for program in PROGRAMS + TOOLS]
            + ["%s/%s" % (self.folder, driver) for driver in drivers]
            + ["%s/%s" % (self.folder, name) for name in
               ("Lumbrix.dat", "README.txt", "SHA256SUMS", "lumbrix-dat.md", "modemsim-README.md")])
        self.assertEqual(self.names, expected)

    def test_every_file_is_listed_in_sha256sums_with_its_sum(self):
        listed = {}
        for line in (self.root / "SHA256SUMS").read_text(encoding="ascii").splitlines():
            digest, sep, name = line.partition("  ")
            self.assertTrue(sep and len(digest) == 64, "malformed line %r" % line)
            listed[name] = digest
        files = sorted(str(p.relative_to(self.root)) for p in self.root.rglob("*") if p.is_file())
        self.assertEqual(sorted(listed), [f for f in files if f != "SHA256SUMS"])
        for name, digest in sorted(listed.items()):
            with self.subTest(file=name):
                self.assertEqual(hashlib.sha256((self.root / name).read_bytes()).hexdigest(), digest)

    def test_programs_are_the_built_ones_and_say_the_release_version(self):
        fixed = tuple(int(part) for part in self.version.split(".")) + (0,)
        for arch in ("i686", "x86_64"):
            for program in PROGRAMS:
                with self.subTest(arch=arch, program=program):
                    shipped = self.root / arch / program
                    self.assertEqual(shipped.read_bytes(), (REPO / "dist" / arch / program).read_bytes())
                    file_version, _, strings = PeImage(shipped).version_resource()
                    self.assertEqual(file_version, fixed)
                    self.assertEqual(strings.get("FileVersion"), self.version)
                    self.assertIsNotNone(PeImage(shipped).debuglink(), "a program without its debuglink")

    def test_readme_names_the_version_and_every_shipped_program(self):
        readme = (self.root / "README.txt").read_text(encoding="utf-8")
        self.assertNotIn("@VERSION@", readme)
        self.assertIn(self.version, readme)
        for program in PROGRAMS + TOOLS:
            self.assertIn(program, readme)

    def test_symbols_archive_matches_the_programs(self):
        symbols = self.out / "first" / (self.folder + "-symbols.zip")
        with zipfile.ZipFile(symbols) as archive:
            for arch in ("i686", "x86_64"):
                for program in PROGRAMS + TOOLS:
                    with self.subTest(arch=arch, program=program):
                        data = archive.read("%s-symbols/%s/%s.debug" % (self.folder, arch, program))
                        name, crc = PeImage(self.root / arch / program).debuglink()
                        self.assertEqual(name, program + ".debug")
                        self.assertEqual(crc, zlib.crc32(data) & 0xFFFFFFFF)

    def test_made_again_it_has_the_same_bytes(self):
        make_release(self.out / "second")
        for name in (self.folder + ".zip", self.folder + "-symbols.zip"):
            with self.subTest(archive=name):
                self.assertEqual((self.out / "first" / name).read_bytes(), (self.out / "second" / name).read_bytes())


if __name__ == "__main__":
    unittest.main()
