"""Every PE file the release and the samples ship says what it is, as Windows reads it from its
resources (the file's Properties, Details; the loader's manifest): a VERSIONINFO whose fixed
versions and strings give the version of the file VERSION, the maker, the product, a description
and a copyright, and a manifest that parses, lists the supported systems and asks for the
execution level the file needs (a DLL none: the process's own counts). Orvanta is per-monitor DPI
aware, so that its move test's one-pixel steps stay one pixel on a scaled display. Both installers
are built here as a packager builds them; the MSI, which is no PE file, carries its version in its
Property table."""
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from pe_image import PeImage

REPO = Path(__file__).resolve().parents[2]
VERSION = (REPO / "VERSION").read_text().strip()
FIXED = tuple(int(part) for part in VERSION.split(".")) + (0,)
ARCHS = ("i686", "x86_64")

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
# Vista, 7, 8, 8.1, 10 (and 11): an image without one runs with the oldest's behaviour.
SUPPORTED_OS = {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
CREATEPROCESS_MANIFEST = 1
ISOLATIONAWARE_MANIFEST = 2

RELEASE = {"CompanyName": "Host Modem Tools", "ProductName": "Orvanta and Lumbrix",
           "LegalCopyright": "Copyright (C) 2026-2027 Host Modem Tools"}
SAMPLE = {"CompanyName": "Example Vendor", "ProductName": "Example Modem",
          "LegalCopyright": "Copyright (C) Example Vendor"}
PER_MONITOR = ("true/pm", "PerMonitorV2, PerMonitor")


def build_nsis(arch, out):
    subprocess.run(["makensis", "-V2", "-DARCH=" + arch, "-DDIST=" + str((REPO / "dist" / arch).resolve()),
                    "-DOUT=" + str(out), str(REPO / "samples" / "installer" / "modem-package.nsi")],
                   check=True, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    return out


def shipped_files(out):
    """(what, path, the strings expected besides the versions, manifest id, execution level,
    DPI awareness (the 2005 and the 2016 setting), whether its assembly carries VERSION)."""
    rows = []
    for arch in ARCHS:
        dist = REPO / "dist" / arch
        rows += [
            (arch + " Orvanta.exe", dist / "Orvanta.exe",
             dict(RELEASE, FileDescription="Orvanta graphics adapter test", OriginalFilename="Orvanta.exe"),
             CREATEPROCESS_MANIFEST, "asInvoker", PER_MONITOR, True),
            (arch + " Lumbrix.exe", dist / "Lumbrix.exe",
             dict(RELEASE, FileDescription="Lumbrix set-up tool", OriginalFilename="Lumbrix.exe"),
             CREATEPROCESS_MANIFEST, "asInvoker", None, True),
            (arch + " lumbrix-check.exe", dist / "lumbrix-check.exe",
             dict(RELEASE, FileDescription="lumbrix-check: says what a Lumbrix.dat will do, and what is wrong "
                                           "with it", OriginalFilename="lumbrix-check.exe"),
             CREATEPROCESS_MANIFEST, "asInvoker", None, True),
            (arch + " orvanta-result.exe", dist / "orvanta-result.exe",
             dict(RELEASE, FileDescription="orvanta-result: reads back what an Orvanta run recorded",
                  OriginalFilename="orvanta-result.exe"),
             CREATEPROCESS_MANIFEST, "asInvoker", None, True),
            (arch + " GraphicsDecision.dll", REPO / "build" / arch / "samples" / "installer-msi" / "GraphicsDecision.dll",
             dict(SAMPLE, FileDescription="Example Modem's custom actions: the decision on the graphics adapter test",
                  OriginalFilename="GraphicsDecision.dll"),
             ISOLATIONAWARE_MANIFEST, None, None, True),
            # NSIS writes its own manifest (its assembly is NSIS's) from the script's settings.
            (arch + " NSIS installer", build_nsis(arch, out / ("ExampleModem-%s.exe" % arch)),
             dict(SAMPLE, FileDescription="Example Modem driver package (sample installer)"),
             CREATEPROCESS_MANIFEST, "requireAdministrator", ("true", None), False),
        ]
    return rows


def manifest_facts(data):
    """(assembly version, supported systems, execution level or None, (dpiAware, dpiAwareness))."""
    root = ElementTree.fromstring(data)
    if root.tag != ASM_V1 + "assembly":
        raise AssertionError("the manifest's root is %s" % root.tag)
    identity = root.find(ASM_V1 + "assemblyIdentity")
    systems = {e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")}
    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if len(levels) > 1:
        raise AssertionError("%d execution levels" % len(levels))
    aware = [e.text for e in root.iter(SETTINGS_2005 + "dpiAware")]
    awareness = [e.text for e in root.iter(SETTINGS_2016 + "dpiAwareness")]
    dpi = (aware[0] if aware else None, awareness[0] if awareness else None)
    return (identity.get("version") if identity is not None else None, systems, levels[0] if levels else None,
            dpi if dpi != (None, None) else None)


class ShippedFileResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="shipped-resources-")
        cls.rows = shipped_files(Path(cls.tmp.name))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_shipped_file_says_its_version_maker_and_product(self):
        for what, path, strings, _, _, _, _ in self.rows:
            with self.subTest(what):
                self.assertTrue(path.is_file(), "%s is missing: build it with `make`" % path)
                file_version, product_version, found = PeImage(path).version_resource()
                self.assertEqual((file_version, product_version), (FIXED, FIXED))
                self.assertEqual((found.get("FileVersion"), found.get("ProductVersion")), (VERSION, VERSION))
                self.assertEqual({key: found.get(key) for key in strings}, strings)

    def test_every_shipped_file_has_a_manifest_with_the_systems_and_the_level_it_needs(self):
        for what, path, _, manifest_id, level, dpi, own_assembly in self.rows:
            with self.subTest(what):
                found_id, data = PeImage(path).manifest()
                self.assertEqual(found_id, manifest_id, "a program's manifest is 1, a DLL's 2")
                version, systems, found_level, found_dpi = manifest_facts(data)
                self.assertEqual(systems, SUPPORTED_OS)
                self.assertEqual(found_level, level)
                self.assertEqual(found_dpi, dpi)
                if own_assembly:
                    self.assertEqual(version, VERSION + ".0")

    def test_the_msi_package_says_the_version_of_the_file_version(self):
        for arch in ARCHS:
            with self.subTest(arch):
                msi = Path(self.tmp.name) / ("ExampleModem-%s.msi" % arch)
                subprocess.run([str(REPO / "samples" / "installer-msi" / "build-msi.sh"), "--arch", arch,
                                "--out", str(msi)], check=True, capture_output=True, timeout=120,
                               stdin=subprocess.DEVNULL)
                table = subprocess.run(["msiinfo", "export", str(msi), "Property"], check=True, capture_output=True,
                                       text=True, timeout=60).stdout
                properties = dict(line.split("\t", 1) for line in table.splitlines()[3:] if "\t" in line)
                self.assertEqual(properties.get("ProductVersion"), VERSION)
                self.assertEqual(properties.get("Manufacturer"), SAMPLE["CompanyName"])
                self.assertEqual(properties.get("ProductName"), SAMPLE["ProductName"])
                summary = subprocess.run(["msiinfo", "suminfo", str(msi)], check=True, capture_output=True,
                                         text=True, timeout=60).stdout
                self.assertIn("Author: " + SAMPLE["CompanyName"], summary)


if __name__ == "__main__":
    unittest.main()
