"""What the shipped images promise to Windows, read from their PE headers: the machine,
a GUI subsystem, ASLR and DEP (and high-entropy ASLR on x86_64), and no dependency on
a mingw runtime DLL that a user's machine would lack; that they are small, carry no
debug information but name their symbols file, and say the release's version. Both the
i686 build (what ships) and the x86_64 build (what the other end-to-end tests run) are
checked."""
import unittest
from pathlib import Path

from pe_image import DEBUG_SECTION_PREFIXES, PeImage, gnu_debuglink_crc

REPO = Path(__file__).resolve().parents[2]

MACHINE = {"i686": 0x014C, "x86_64": 0x8664}
OPTIONAL_MAGIC = {"i686": 0x10B, "x86_64": 0x20B}
SUBSYSTEM_WINDOWS_GUI = 2
SUBSYSTEM_NATIVE = 1
FILE_LARGE_ADDRESS_AWARE = 0x0020
HIGH_ENTROPY_VA = 0x0020
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
RUNTIME_DLLS = ("libstdc++", "libgcc_s", "libwinpthread", "libssp")
PROGRAMS = ("Orvanta.exe", "Lumbrix.exe")
# What a driver package can take: each program, stripped, at most 150 KB.
SIZE_BUDGET = {"x86_64": 150 * 1024, "i686": 150 * 1024}


def load(arch, name):
    path = REPO / "dist" / arch / name
    if not path.is_file():
        raise AssertionError("%s is missing: build it with `make cross-%s`" % (path, arch))
    return PeImage(path)


class ShippedProgramHeadersTest(unittest.TestCase):
    def test_programs_are_hardened_gui_images_without_runtime_dlls(self):
        for arch in ("i686", "x86_64"):
            for name in PROGRAMS:
                with self.subTest(arch=arch, program=name):
                    image = load(arch, name)
                    self.assertEqual(image.machine, MACHINE[arch], "machine type")
                    self.assertEqual(image.magic, OPTIONAL_MAGIC[arch], "PE32 / PE32+")
                    self.assertEqual(image.subsystem, SUBSYSTEM_WINDOWS_GUI, "subsystem")
                    flags = image.dll_characteristics
                    self.assertTrue(flags & DYNAMIC_BASE, "DYNAMIC_BASE (ASLR) missing: 0x%04x" % flags)
                    self.assertTrue(flags & NX_COMPAT, "NX_COMPAT (DEP) missing: 0x%04x" % flags)
                    if arch == "x86_64":
                        self.assertTrue(flags & HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA missing: 0x%04x" % flags)
                    else:
                        self.assertTrue(image.characteristics & FILE_LARGE_ADDRESS_AWARE,
                                        "LARGE_ADDRESS_AWARE missing")
                    runtime = [dll for dll in image.imports if dll.lower().startswith(RUNTIME_DLLS)]
                    self.assertEqual(runtime, [], "imports a mingw runtime DLL: %s" % image.imports)
                    self.assertIn("KERNEL32.dll".lower(), [dll.lower() for dll in image.imports])

    def test_programs_are_small_and_stripped_and_name_their_symbols(self):
        for arch in ("i686", "x86_64"):
            for name in PROGRAMS:
                with self.subTest(arch=arch, program=name):
                    image = load(arch, name)
                    size = image.path.stat().st_size
                    self.assertLessEqual(size, SIZE_BUDGET[arch], "%d bytes; `make size` shows where they go" % size)
                    self.assertEqual(image.timestamp, 0, "a time stamp in the header: no two builds agree")
                    debug = [s for s in image.section_names() if s.startswith(DEBUG_SECTION_PREFIXES)]
                    self.assertEqual(debug, [], "debug information in the shipped image")
                    link = image.debuglink()
                    self.assertIsNotNone(link, "no .gnu_debuglink section: %s" % image.section_names())
                    symbols = REPO / "dist" / arch / "symbols" / (name + ".debug")
                    self.assertEqual(link[0], symbols.name)
                    self.assertTrue(symbols.is_file(), "%s is missing" % symbols)
                    # The checksum ties the program to the symbols of this very link.
                    self.assertEqual(link[1], gnu_debuglink_crc(symbols), "symbols of another build")
                    self.assertTrue(PeImage(symbols).section_data(".debug_info"),
                                    "the symbols file holds no debug information")

    def test_version_resources_say_the_release_version(self):
        version = (REPO / "VERSION").read_text().strip()
        fixed = tuple(int(part) for part in version.split(".")) + (0,)
        for arch in ("i686", "x86_64"):
            for name in PROGRAMS:
                with self.subTest(arch=arch, program=name):
                    file_version, product_version, strings = load(arch, name).version_resource()
                    self.assertEqual(file_version, fixed)
                    self.assertEqual(product_version, fixed)
                    self.assertEqual(strings.get("FileVersion"), version)
                    self.assertEqual(strings.get("ProductVersion"), version)
                    self.assertEqual(strings.get("OriginalFilename"), name)

    def test_simulated_driver_is_a_native_image_importing_only_the_kernel(self):
        image = load("x86_64", "modemsim.sys")
        self.assertEqual(image.machine, MACHINE["x86_64"])
        self.assertEqual(image.subsystem, SUBSYSTEM_NATIVE)
        self.assertEqual(sorted(dll.lower() for dll in image.imports), ["hal.dll", "ntoskrnl.exe"])


if __name__ == "__main__":
    unittest.main()
