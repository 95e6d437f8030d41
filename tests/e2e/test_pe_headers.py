# e2e-fixture: none
"""What the shipped images promise to Windows, read from their PE headers: the machine,
a GUI subsystem, ASLR and DEP (and high-entropy ASLR on x86_64), and no dependency on
a mingw runtime DLL that a user's machine would lack. Both the i686 build (what ships)
and the x86_64 build (what the other end-to-end tests run) are checked."""
import struct
import unittest
from pathlib import Path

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


class PeImage:
    """The few header fields checked here, and the names of the imported DLLs."""

    def __init__(self, path):
        data = path.read_bytes()
        if data[:2] != b"MZ":
            raise ValueError("%s is not an MZ image" % path)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("%s has no PE signature" % path)
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, opt + 68)
        directories = opt + (96 if self.magic == 0x10B else 112)
        import_rva, _ = struct.unpack_from("<II", data, directories + 8)
        self.sections = []
        for i in range(sections):
            s = opt + optional_size + 40 * i
            vsize, vaddr, rsize, rptr = struct.unpack_from("<IIII", data, s + 8)
            self.sections.append((vaddr, max(vsize, rsize), rptr))
        self.imports = []
        if import_rva:
            offset = self._offset(import_rva)
            while True:
                name_rva = struct.unpack_from("<I", data, offset + 12)[0]
                if name_rva == 0:
                    break
                start = self._offset(name_rva)
                self.imports.append(data[start:data.index(b"\0", start)].decode("ascii"))
                offset += 20

    def _offset(self, rva):
        for vaddr, size, rptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rptr
        raise ValueError("RVA 0x%x is in no section" % rva)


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

    def test_simulated_driver_is_a_native_image_importing_only_the_kernel(self):
        image = load("x86_64", "modemsim.sys")
        self.assertEqual(image.machine, MACHINE["x86_64"])
        self.assertEqual(image.subsystem, SUBSYSTEM_NATIVE)
        self.assertEqual(sorted(dll.lower() for dll in image.imports), ["hal.dll", "ntoskrnl.exe"])


if __name__ == "__main__":
    unittest.main()
