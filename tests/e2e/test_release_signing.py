"""The signed release: scripts/make_release.py given a code-signing certificate signs every
program and driver it ships with osslsigncode. A throwaway certificate authority and a
code-signing certificate are made here with openssl; the release signed with them is
unpacked and checked as Windows and a receiver would: every image verifies against that
authority (and not against another), a changed byte fails, the signature names the product,
the version resources are intact, the signed programs keep the size budget, SHA256SUMS
covers the signed bytes, and with the signature removed each image is the unsigned build.
The password is watched on its way: osslsigncode runs through a recording wrapper, so its
command line and environment are checked for it, as are the script's output and the
release itself; it arrives through a pipe, and a file called `-` in the working folder
(which an older osslsigncode would take for `-readpass -`) does not become it. A time-stamp
server on the loopback interface (openssl's own RFC 3161 responder behind a small HTTP
server) shows how the time-stamp option reaches the tool.

All of it runs twice: with the osslsigncode installed here and with the one Debian 12
itself ships (osslsigncode_versions.py), which read a password file differently."""
import hashlib
import http.server
import json
import os
import secrets
import shutil
import subprocess
import sys
import stat
import tempfile
import threading
import time
import unittest
import zipfile
from pathlib import Path

from osslsigncode_versions import distribution_tool, installed_tool, served_version, codename, tool_version
from pe_image import DIRECTORY_SECURITY, PeImage
from test_pe_headers import SIZE_BUDGET

REPO = Path(__file__).resolve().parents[2]
PROGRAMS = ("Orvanta.exe", "Lumbrix.exe")
PRODUCT_URL = "https://example.invalid/orvanta-lumbrix"

# Each certificate: its subject, the one that issues it, its extensions.
CERTIFICATES = (
    ("ca", "Throwaway Test CA", None,
     ["basicConstraints=critical,CA:TRUE", "keyUsage=critical,keyCertSign,cRLSign"]),
    ("other-ca", "Another Test CA", None,
     ["basicConstraints=critical,CA:TRUE", "keyUsage=critical,keyCertSign,cRLSign"]),
    ("publisher", "Throwaway Test Publisher", "ca",
     ["basicConstraints=critical,CA:FALSE", "keyUsage=critical,digitalSignature",
      "extendedKeyUsage=codeSigning"]),
    ("tsa", "Throwaway Test Time-Stamp Authority", "ca",
     ["basicConstraints=critical,CA:FALSE", "keyUsage=critical,digitalSignature",
      "extendedKeyUsage=critical,timeStamping"]),
)

TSA_CONFIG = """
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {folder}/tsa-serial
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""

# osslsigncode as make_release.py runs it, through a wrapper that first writes down its
# command line, its environment and what kind of file its password file is, without
# reading it (one JSON line a call).
RECORDING_WRAPPER = """#!{python}
import json, os, stat, sys
argv = sys.argv[1:]
password_file = None
if "-readpass" in argv:
    path = argv[argv.index("-readpass") + 1]
    password_file = "pipe" if stat.S_ISFIFO(os.stat(path).st_mode) else "not a pipe"
with open({log!r}, "a") as log:
    log.write(json.dumps({{"argv": argv, "environ": dict(os.environ), "password_file": password_file}}) + "\\n")
os.execv({tool!r}, [{tool!r}] + argv)
"""
# What a file called `-` in the working folder holds: a password that opens nothing.
DECOY_PASSWORD = "not-the-password"


def run(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=120, **kwargs)


def make_certificates(folder):
    """The throwaway authorities and certificates, as PEM files in `folder`."""
    for name, subject, issuer, extensions in CERTIFICATES:
        key, cert = folder / (name + ".key"), folder / (name + ".pem")
        ext = folder / (name + ".ext")
        ext.write_text("\n".join(extensions) + "\n")
        if issuer is None:
            run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-noenc", "-keyout", str(key),
                 "-out", str(cert), "-days", "2", "-subj", "/CN=" + subject,
                 "-addext", extensions[0], "-addext", extensions[1]])
        else:
            request = folder / (name + ".csr")
            run(["openssl", "req", "-newkey", "rsa:2048", "-noenc", "-keyout", str(key),
                 "-out", str(request), "-subj", "/CN=" + subject])
            run(["openssl", "x509", "-req", "-in", str(request), "-CA", str(folder / (issuer + ".pem")),
                 "-CAkey", str(folder / (issuer + ".key")), "-set_serial", str(secrets.randbits(63)),
                 "-days", "2", "-out", str(cert), "-extfile", str(ext)])


class TimeStampServer:
    """openssl's RFC 3161 responder behind HTTP on the loopback interface."""

    def __init__(self, folder):
        config = folder / "tsa.cnf"
        config.write_text(TSA_CONFIG.format(folder=folder))
        (folder / "tsa-serial").write_text("01\n")
        requests = []
        one_at_a_time = threading.Lock()  # one query file, one serial number file

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                if not 0 < length <= 65536:
                    self.send_error(400)
                    return
                with one_at_a_time:
                    query = folder / "query.tsq"
                    query.write_bytes(self.rfile.read(length))
                    requests.append(self.headers.get("Content-Type"))
                    reply = subprocess.run(
                        ["openssl", "ts", "-reply", "-config", str(config), "-queryfile", str(query),
                         "-signer", str(folder / "tsa.pem"), "-inkey", str(folder / "tsa.key"),
                         "-chain", str(folder / "ca.pem"), "-out", "-"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.requests = requests
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(10)


class SignedRelease:
    """The tests, over the release signed by the binary that signing_tool() gives."""

    @classmethod
    def signing_tool(cls):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        if shutil.which("openssl") is None:
            raise AssertionError("openssl is missing: scripts/install-deps.sh installs it")
        cls.tool = cls.signing_tool()
        cls.tool_version = tool_version(cls.tool)
        sys.stderr.write("signing with osslsigncode %s (%s)\n" % (cls.tool_version, cls.tool))
        cls.version = (REPO / "VERSION").read_text().strip()
        cls.folder = "orvanta-lumbrix-%s" % cls.version
        cls.tmp = tempfile.TemporaryDirectory(prefix="release-signing-test-")
        cls.work = Path(cls.tmp.name)
        cls.keys = cls.work / "keys"
        cls.keys.mkdir()
        make_certificates(cls.keys)
        cls.password = secrets.token_urlsafe(24)
        password_file = cls.keys / "password"
        password_file.write_text(cls.password + "\n")
        cls.pkcs12 = cls.keys / "publisher.p12"
        run(["openssl", "pkcs12", "-export", "-in", str(cls.keys / "publisher.pem"),
             "-inkey", str(cls.keys / "publisher.key"), "-certfile", str(cls.keys / "ca.pem"),
             "-out", str(cls.pkcs12), "-passout", "file:%s" % password_file])
        cls.calls = cls.work / "osslsigncode-calls.jsonl"
        wrapper = cls.work / "osslsigncode-recording"
        wrapper.write_text(RECORDING_WRAPPER.format(python=sys.executable, log=str(cls.calls),
                                                    tool=str(cls.tool)))
        wrapper.chmod(0o755)
        # Temporary files of the script land here, to show that none is left behind.
        cls.script_tmp = cls.work / "script-tmp"
        cls.script_tmp.mkdir()
        # The folder the script runs in, with a file called `-` in it.
        cls.cwd = cls.work / "cwd"
        cls.cwd.mkdir()
        (cls.cwd / "-").write_text(DECOY_PASSWORD + "\n")
        cls.epoch = int(time.time())
        base = {key: value for key, value in os.environ.items()
                if not key.startswith("ORVANTA_SIGN") and key.lower() not in ("http_proxy", "all_proxy")}
        base.update(TMPDIR=str(cls.script_tmp), OSSLSIGNCODE=str(wrapper), SOURCE_DATE_EPOCH=str(cls.epoch))
        signing = dict(base, ORVANTA_SIGN_PKCS12=str(cls.pkcs12), ORVANTA_SIGN_URL=PRODUCT_URL)

        # Signed, the password from the environment; again, from the file; unsigned.
        cls.outputs = {}
        cls.outputs["signed"] = cls.make_release("signed", dict(signing, ORVANTA_SIGN_PASSWORD=cls.password))
        cls.outputs["again"] = cls.make_release("again", signing, "--password-file", str(password_file))
        cls.outputs["unsigned"] = cls.make_release("keyless", base)
        cls.signed_calls = [json.loads(line) for line in cls.calls.read_text().splitlines()]
        cls.calls.unlink()
        # Time-stamped by the server on the loopback interface.
        cls.tsa = TimeStampServer(cls.keys)
        try:
            cls.outputs["time-stamped"] = cls.make_release(
                "time-stamped", dict(signing, ORVANTA_SIGN_PASSWORD=cls.password), "--timestamp-url", cls.tsa.url)
        finally:
            cls.tsa.close()
        cls.stamped_calls = [json.loads(line) for line in cls.calls.read_text().splitlines()]

        cls.root = {}
        for name in ("signed", "keyless", "time-stamped"):
            with zipfile.ZipFile(cls.archive(name)) as archive:
                archive.extractall(cls.work / "unpacked" / name)
            cls.root[name] = cls.work / "unpacked" / name / cls.folder
        cls.root["unsigned"] = cls.root.pop("keyless")
        cls.images = sorted(p.relative_to(cls.root["signed"]).as_posix() for p in cls.root["signed"].rglob("*")
                            if p.suffix in (".exe", ".sys"))

    @classmethod
    def make_release(cls, name, environment, *options):
        done = subprocess.run([sys.executable, str(REPO / "scripts" / "make_release.py"),
                               "--out", str(cls.work / name)] + list(options),
                              env=environment, cwd=cls.cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        output = done.stdout.decode("utf-8", "replace")
        if done.returncode != 0:
            raise AssertionError("make_release.py (%s) failed:\n%s" % (name, output))
        return output

    @classmethod
    def archive(cls, name):
        return cls.work / name / (cls.folder + ".zip")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def verify(self, path, *options):
        return subprocess.run([str(self.tool), "verify", "-in", str(path)] + list(options),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)

    def test_every_shipped_image_verifies_against_the_authority_and_not_another(self):
        expected = ["%s/%s" % (arch, program) for arch in ("i686", "x86_64")
                    for program in PROGRAMS + ("lumbrix-check.exe", "orvanta-result.exe")]
        expected += ["%s/modemsim.sys" % p.parent.name for p in (REPO / "dist").glob("*/modemsim.sys")]
        self.assertEqual(self.images, sorted(expected))
        for image in self.images:
            with self.subTest(image=image):
                signed = self.root["signed"] / image
                ours = self.verify(signed, "-CAfile", str(self.keys / "ca.pem"))
                text = ours.stdout.decode("utf-8", "replace")
                self.assertEqual(ours.returncode, 0, text)
                self.assertIn("Signature verification: ok", text)
                self.assertIn("Subject: /CN=Throwaway Test Publisher", text)
                self.assertIn("Message digest algorithm  : SHA256", text)
                self.assertIn("Text description: Orvanta and Lumbrix", text)
                self.assertIn("URL description: %s" % PRODUCT_URL, text)
                other = self.verify(signed, "-CAfile", str(self.keys / "other-ca.pem"))
                self.assertNotEqual(other.returncode, 0, "verified against an authority that signed nothing")
                unsigned = self.verify(self.root["unsigned"] / image, "-CAfile", str(self.keys / "ca.pem"))
                self.assertNotEqual(unsigned.returncode, 0, "the release made without a key is signed")

    def test_a_changed_byte_fails_verification(self):
        for image in ("i686/Orvanta.exe", "x86_64/modemsim.sys"):
            signed = self.root["signed"] / image
            pe = PeImage(signed)
            code = next(s for s in pe.sections if s[0] == ".text")
            _, _, _, raw_offset, raw_size = code
            for offset in (raw_offset + raw_size // 2, pe.directories[DIRECTORY_SECURITY][0] - 1):
                with self.subTest(image=image, offset=offset):
                    data = bytearray(signed.read_bytes())
                    data[offset] ^= 0x01
                    changed = self.work / "changed.bin"
                    changed.write_bytes(bytes(data))
                    result = self.verify(changed, "-CAfile", str(self.keys / "ca.pem"))
                    self.assertNotEqual(result.returncode, 0, result.stdout.decode("utf-8", "replace"))
                    self.assertIn("MISMATCH", result.stdout.decode("utf-8", "replace"))

    def test_without_the_signature_each_image_is_the_unsigned_build(self):
        # Signing changes the PE checksum (it covers the signature) and pads the file
        # with zeros to the 8-byte boundary where the signature starts; nothing else.
        for image in self.images:
            with self.subTest(image=image):
                built = (REPO / "dist" / image).read_bytes()
                stripped_path = self.work / "stripped.bin"
                stripped_path.unlink(missing_ok=True)
                run([str(self.tool), "remove-signature", "-in", str(self.root["signed"] / image),
                     "-out", str(stripped_path)])
                stripped = stripped_path.read_bytes()
                self.assertEqual(PeImage(stripped_path).directories[DIRECTORY_SECURITY], (0, 0))
                checksum = PeImage(stripped_path).checksum_offset
                self.assertEqual(len(stripped), (len(built) + 7) // 8 * 8)
                self.assertEqual(stripped[len(built):], bytes(len(stripped) - len(built)))
                mask = lambda data: data[:checksum] + bytes(4) + data[checksum + 4:len(built)]
                self.assertEqual(mask(stripped), mask(built))

    def test_signed_programs_keep_their_version_resources_and_the_size_budget(self):
        for arch in ("i686", "x86_64"):
            for program in PROGRAMS:
                with self.subTest(arch=arch, program=program):
                    signed = PeImage(self.root["signed"] / arch / program)
                    built = PeImage(REPO / "dist" / arch / program)
                    self.assertEqual(signed.version_resource(), built.version_resource())
                    self.assertEqual(signed.version_resource()[2].get("FileVersion"), self.version)
                    self.assertEqual(signed.debuglink(), built.debuglink())
                    size = len(signed.data)
                    self.assertLessEqual(size, SIZE_BUDGET[arch],
                                         "%d bytes signed (%d unsigned)" % (size, len(built.data)))

    def test_sha256sums_cover_the_signed_files(self):
        lines = (self.root["signed"] / "SHA256SUMS").read_text(encoding="ascii").splitlines()
        listed = dict(reversed(line.split("  ", 1)) for line in lines)
        for image in self.images:
            with self.subTest(image=image):
                signed = (self.root["signed"] / image).read_bytes()
                self.assertEqual(listed[image], hashlib.sha256(signed).hexdigest())
                self.assertNotEqual(listed[image], hashlib.sha256((REPO / "dist" / image).read_bytes()).hexdigest())

    def test_the_same_key_and_time_give_the_same_release(self):
        # Once with the password from the environment, once from a file.
        self.assertEqual(self.archive("signed").read_bytes(), self.archive("again").read_bytes())

    def test_the_password_comes_through_a_pipe_and_is_on_no_command_line_environment_output_or_file(self):
        secret = self.password.encode("ascii")
        self.assertEqual(len(self.signed_calls), 2 * len(self.images))
        for call in self.signed_calls + self.stamped_calls:
            self.assertNotIn(self.password, " ".join(call["argv"]))
            self.assertNotIn(self.password, json.dumps(call["environ"]))
            # Read as a file by every version, and no file of the working folder.
            self.assertRegex(call["argv"][call["argv"].index("-readpass") + 1], r"^/dev/fd/\d+$", call["argv"])
            self.assertEqual(call["password_file"], "pipe")
        for name, output in self.outputs.items():
            self.assertNotIn(self.password, output, name)
        for name in ("signed", "again", "time-stamped"):
            for path in (self.work / name).iterdir():
                with self.subTest(archive=path.name):
                    with zipfile.ZipFile(path) as archive:
                        for member in archive.namelist():
                            self.assertNotIn(secret, archive.read(member), member)
        self.assertEqual(list(self.script_tmp.iterdir()), [], "the script left temporary files")

    def test_without_a_key_the_release_is_unsigned_and_says_so_in_one_line(self):
        lines = self.outputs["unsigned"].splitlines()
        notices = [line for line in lines if "unsigned" in line]
        self.assertEqual(len(notices), 1, lines)
        self.assertIn("no code-signing key", notices[0])
        for image in self.images:
            with self.subTest(image=image):
                self.assertEqual((self.root["unsigned"] / image).read_bytes(), (REPO / "dist" / image).read_bytes())
        for name in ("signed", "again"):
            self.assertNotIn("unsigned", self.outputs[name])

    def test_a_time_stamp_server_is_asked_by_rfc_3161_and_its_stamp_verifies(self):
        self.assertEqual(len(self.stamped_calls), len(self.images))
        for call in self.stamped_calls:
            argv = call["argv"]
            self.assertEqual(argv[argv.index("-ts") + 1], self.tsa.url, argv)
            self.assertNotIn("-t", argv, "the legacy Authenticode time-stamp instead of RFC 3161")
            self.assertNotIn("-time", argv, "a signing time beside the time-stamp")
        self.assertEqual(self.tsa.requests, ["application/timestamp-query"] * len(self.images))
        for call in self.signed_calls:
            self.assertNotIn("-ts", call["argv"])
        image = self.root["time-stamped"] / "i686" / "Orvanta.exe"
        result = self.verify(image, "-CAfile", str(self.keys / "ca.pem"), "-TSA-CAfile", str(self.keys / "ca.pem"))
        text = result.stdout.decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, text)
        self.assertIn("Timestamp Server Signature verification: ok", text)
        # The stamp's signer, by the serial number every version shows (2.5 names no subject).
        serial = run(["openssl", "x509", "-noout", "-serial", "-in", str(self.keys / "tsa.pem")]).stdout
        self.assertIn("Serial : %s" % serial.decode("ascii").strip().split("=", 1)[1], text)


class SignedWithTheInstalledTool(SignedRelease, unittest.TestCase):
    @classmethod
    def signing_tool(cls):
        return installed_tool()


class SignedWithDebian12sOwnTool(SignedRelease, unittest.TestCase):
    """The distribution's own package (2.5-4 for Debian 12), unpacked in the build tree."""

    @classmethod
    def signing_tool(cls):
        binary = distribution_tool()
        if tool_version(binary) == tool_version(installed_tool()):
            raise unittest.SkipTest("the installed osslsigncode is the distribution's own: tested above")
        return binary

    def test_it_is_the_version_the_distribution_serves(self):
        served = served_version(codename())
        self.assertEqual(self.tool_version, served.split("-")[0], served)


if __name__ == "__main__":
    unittest.main()
