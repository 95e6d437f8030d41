"""The WoW64 Wine root itself, on every machine: its Wine runs the 64-bit programs on any
processor, so the way a session is entered (one mount namespace for the whole session) is
tested here even where no 32-bit code runs and the i686 suites run emulated.

A private session of the 64-bit programs on the root's Wine: programs started by another
Windows program (as every 32-bit program is, by the 64-bit launcher) find their working
directory and print nothing of Wine's own on standard error, and every process of the
session is in its server's mount namespace."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness.core import Session, read_state
from harness.health import is_wineserver, prefix_processes
from harness.lifecycle import start_session, stop_session
from harness.wine import I686_DIR, REPO

WOW64 = I686_DIR / "wow64"


def mount_namespace(pid):
    return os.readlink("/proc/%d/ns/mnt" % pid)


@unittest.skipUnless(os.geteuid() == 0, "the WoW64 root is set up and entered as root")
class Wow64RootSessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ready = subprocess.run([str(WOW64 / "setup.sh"), "--check"], stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
        if ready.returncode != 0:
            raise AssertionError("the WoW64 root is not set up (`make i686-env` sets it up on every machine)")
        cls._saved_env = os.environ.get("E2E_X86_64_WINE_BIN")
        os.environ["E2E_X86_64_WINE_BIN"] = str(WOW64 / "bin")
        base = Path(os.environ.get("E2E_SESSIONS_DIR") or REPO / "build")
        base.mkdir(parents=True, exist_ok=True)
        cls.directory = Path(tempfile.mkdtemp(prefix="wow64-root-", dir=base))
        try:
            start_session(cls.directory, arch="x86_64")
        except BaseException:
            cls.tearDownClass()
            raise
        cls.s = Session(read_state(cls.directory), cls.directory)

    @classmethod
    def tearDownClass(cls):
        stop_session(cls.directory, quiet=True, discard_prefix=True)
        shutil.rmtree(cls.directory, ignore_errors=True)
        if cls._saved_env is None:
            os.environ.pop("E2E_X86_64_WINE_BIN", None)
        else:
            os.environ["E2E_X86_64_WINE_BIN"] = cls._saved_env

    def test_the_session_runs_on_the_roots_wine(self):
        version = subprocess.run(self.s.wine.command("--version"), env=self.s.env, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=60)
        machine = subprocess.run(["wine", "--version"], stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, timeout=60)
        self.assertTrue(version.stdout.startswith("wine-1"), version.stdout + version.stderr)
        self.assertNotEqual(version.stdout, machine.stdout)

    def test_programs_started_by_a_windows_program_print_nothing_of_wines_own(self):
        # `start /wait /b /unix` runs the program as a child of start.exe, a Windows program.
        for tool, args in (("orvanta-result.exe", ["--version"]), ("lumbrix-check.exe", ["--version"])):
            with self.subTest(tool=tool):
                result = self.s.run("start", ["/wait", "/b", "/unix", self.s.exe(tool), *args], timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(tool.split(".")[0], result.stdout)
                self.assertEqual(result.stderr, "")

    def test_every_process_of_the_session_is_in_its_servers_mount_namespace(self):
        # A program that stays (a window of Orvanta's) while the session's processes are counted.
        with self.s.start(self.s.exe("Orvanta.exe"), [self.s.modemsim.name]) as proc:
            self.assertIsNotNone(self.s.find_window("Orvanta", wait_ms=30000, visible=True))
            pids = prefix_processes(self.s.prefix)
            servers = [p for p in pids if is_wineserver(p)]
            self.assertEqual(len(servers), 1, pids)
            self.assertGreaterEqual(len(pids), 4, pids)
            wanted = mount_namespace(servers[0])
            self.assertNotEqual(wanted, mount_namespace(os.getpid()))
            self.assertEqual({p: mount_namespace(p) for p in pids}, {p: wanted for p in pids})
            proc.kill()


if __name__ == "__main__":
    unittest.main()
