"""The Wine of the 32-bit programs (scripts/i686/) as the machine sees it: its cache
folder is refused unless only root can write it, and running a 32-bit program
leaves the machine as it was (no binfmt handler, no mount)."""
import fcntl
import os
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness.wine import I686_DIR, i686_runtime, read_profile

BINFMT = Path("/proc/sys/fs/binfmt_misc")
# Each runtime's set-up and entry, and the variable naming its cache folder.
RUNTIMES = {
    "wow64": ("ORVANTA_WOW64_DIR", I686_DIR / "wow64"),
    "emulated": ("ORVANTA_EMULATED32_DIR", I686_DIR / "emulated"),
}
NOBODY = 65534


def machine_state():
    """What a run must leave as it found it: the machine's binfmt handlers and mounts."""
    handlers = sorted(p.name for p in BINFMT.iterdir()) if (BINFMT / "register").exists() else None
    with open("/proc/self/mountinfo") as f:
        mounts = sorted(" ".join(line.split()[4:6]) for line in f)
    return handlers, mounts


@unittest.skipUnless(os.geteuid() == 0, "the set-up runs as root")
class CacheFolderTest(unittest.TestCase):
    """Every folder on the cache folder's path must be root's and writable by no one else:
    root runs programs from it. The set-up refuses any other before it does anything,
    and so does every entry into it."""

    def setUp(self):
        # A root-owned, private parent for the cases, in the cache folder of this machine's
        # runtime, which the set-up has found trusted (the clone may be anywhere, /tmp too).
        variable, folder_of = RUNTIMES[i686_runtime()]
        default = {"wow64": "/var/cache/orvanta-wow64", "emulated": "/var/cache/orvanta-emulated32"}
        base = Path(os.environ.get(variable) or default[i686_runtime()])
        if not (folder_of / "setup.sh").exists() or not (base / "ready").exists():
            self.skipTest("no finished set-up in %s (make i686-env makes one)" % base)
        self.parent = Path(tempfile.mkdtemp(prefix="cache-folder-test-", dir=base))
        os.chmod(self.parent, 0o755)
        self.addCleanup(shutil.rmtree, self.parent, ignore_errors=True)

    def cases(self):
        """(what, folder, the reason the refusal names)"""
        world_writable = self.parent / "world-writable"
        world_writable.mkdir(mode=0o777)
        os.chmod(world_writable, 0o777)
        group_writable = self.parent / "group-writable"
        group_writable.mkdir()
        os.chmod(group_writable, 0o775)
        someone_elses = self.parent / "someone-elses"
        someone_elses.mkdir()
        os.chown(someone_elses, NOBODY, NOBODY)
        open_parent = self.parent / "open-parent"
        open_parent.mkdir()
        os.chmod(open_parent, 0o777)
        readable = self.parent / "readable"
        readable.mkdir()
        os.chmod(readable, 0o755)
        return [
            ("open to every user", readable, "readable has mode 755: other users can reach into it"),
            ("writable by every user", world_writable / "cache", "world-writable has mode 777"),
            ("writable by its group", group_writable, "group-writable has mode 775"),
            ("owned by another user", someone_elses, "owned by uid %d" % NOBODY),
            ("below a folder others can write", open_parent / "cache", "open-parent has mode 777"),
            ("below /tmp", Path("/tmp") / "orvanta-cache-test", "/tmp has mode 1777"),
        ]

    def run_script(self, script, variable, folder, *args):
        env = dict(os.environ, **{variable: str(folder)})
        return subprocess.run([str(script), *args], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=60)

    def test_set_up_and_entry_refuse_a_folder_others_can_write(self):
        for runtime, (variable, folder_of) in RUNTIMES.items():
            for what, folder, reason in self.cases():
                with self.subTest(runtime=runtime, folder=what):
                    before = sorted(self.parent.rglob("*"))
                    setup = self.run_script(folder_of / "setup.sh", variable, folder)
                    self.assertNotEqual(setup.returncode, 0, setup.stdout)
                    self.assertIn("refusing", setup.stderr)
                    self.assertIn(reason, setup.stderr)
                    # Refused before anything was made there.
                    self.assertEqual(sorted(self.parent.rglob("*")), before)
                    self.assertFalse(Path("/tmp/orvanta-cache-test").exists())
                    self.assertNotEqual(self.run_script(folder_of / "setup.sh", variable, folder, "--check").returncode,
                                        0)
            shutil.rmtree(self.parent)
            self.parent.mkdir(mode=0o755)

    def test_entry_refuses_a_root_that_others_can_write(self):
        # A finished-looking root whose own folders another user can write.
        for runtime, (variable, folder_of) in RUNTIMES.items():
            with self.subTest(runtime=runtime):
                cache = self.parent / runtime
                root = cache / "root"
                (root / "usr" / "bin").mkdir(parents=True)
                (root / "etc").mkdir()
                (cache / "qemu").mkdir()
                for fake in (root / "usr" / "bin" / "wine", cache / "qemu" / "qemu-i386"):
                    fake.write_text("#!/bin/sh\necho ran >&2\n")
                    fake.chmod(0o755)
                for folder in (root, root / "usr", root / "usr" / "bin", root / "etc", cache / "qemu"):
                    os.chmod(folder, 0o755)
                os.chmod(cache, 0o700)
                os.chmod(root / "usr", 0o777)
                entry = self.run_script(folder_of / "enter.sh", variable, cache, "wine", "--version")
                self.assertEqual(entry.returncode, 126, entry.stderr)
                self.assertIn("refusing", entry.stderr)
                self.assertIn("usr has mode 777", entry.stderr)
                self.assertNotIn("ran", entry.stderr)

    def test_entry_stops_at_a_sessions_folder_it_cannot_trust(self):
        # The sessions' state lives below the cache folder; one that is not a private
        # folder of root's stops the call before anything is made or run, anywhere.
        def as_file(folder):
            folder.write_text("")

        def as_link(folder):
            folder.symlink_to("/tmp")

        def open_to_all(folder):
            folder.mkdir()
            os.chmod(folder, 0o755)

        for runtime, (variable, folder_of) in RUNTIMES.items():
            for make, reason in ((as_file, "sessions is not a folder"), (as_link, "sessions is not a folder"),
                                 (open_to_all, "sessions has mode 755")):
                with self.subTest(runtime=runtime, sessions=make.__name__):
                    cache = self.parent / ("%s-%s" % (runtime, make.__name__))
                    for folder in (cache / "root" / "usr" / "bin", cache / "root" / "etc", cache / "qemu"):
                        folder.mkdir(parents=True)
                    for fake in (cache / "root" / "usr" / "bin" / "wine", cache / "qemu" / "qemu-i386"):
                        fake.write_text("#!/bin/sh\necho ran >&2\n")
                        fake.chmod(0o755)
                    for folder in cache.rglob("*"):
                        if folder.is_dir():
                            os.chmod(folder, 0o755)
                    os.chmod(cache, 0o700)
                    make(cache / "sessions")
                    machine_root = sorted(os.listdir("/"))
                    entry = self.run_script(folder_of / "enter.sh", variable, cache, "wine", "--version")
                    self.assertEqual(entry.returncode, 126, entry.stderr)
                    self.assertIn(reason, entry.stderr)
                    self.assertNotIn("ran", entry.stderr)
                    self.assertEqual(sorted(os.listdir("/")), machine_root)


    def test_a_set_up_waits_for_the_sessions_running_from_the_folder_and_then_gives_up(self):
        # Every Wine session holds the cache folder's lock shared while it lives; a set-up
        # that would rebuild the root takes it whole, so it never replaces a root in use.
        for runtime, (variable, folder_of) in RUNTIMES.items():
            with self.subTest(runtime=runtime):
                cache = self.parent / ("in-use-" + runtime)
                cache.mkdir(mode=0o700)
                os.chmod(cache, 0o700)
                (cache / "lock").touch()
                before = sorted(cache.rglob("*"))
                env = dict(os.environ, **{variable: str(cache), "ORVANTA_SETUP_LOCK_WAIT": "1"})
                with open(cache / "lock") as held:
                    fcntl.flock(held, fcntl.LOCK_SH)
                    setup = subprocess.run([str(folder_of / "setup.sh")], env=env, stdin=subprocess.DEVNULL,
                                           capture_output=True, text=True, timeout=120)
                self.assertNotEqual(setup.returncode, 0, setup.stdout)
                self.assertIn("is in use", setup.stderr)
                self.assertEqual(sorted(cache.rglob("*")), before)


@unittest.skipUnless(os.geteuid() == 0, "the set-up runs as root")
class PrivateCacheFolderTest(unittest.TestCase):
    """The finished set-up of this machine: no other user can reach anything in it, the
    root's world-writable folders included, and a session holds it while it runs."""

    def setUp(self):
        variable, _ = RUNTIMES["wow64"]
        self.cache = Path(os.environ.get(variable) or "/var/cache/orvanta-wow64")
        if not (self.cache / "ready").exists():
            self.skipTest("no finished set-up in %s (make i686-env makes one)" % self.cache)

    def as_nobody(self, script):
        """`sh -c script` as another user, with $0 the cache folder."""
        return subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                               "sh", "-c", script, str(self.cache)], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60, cwd="/")

    def test_another_user_reaches_nothing_in_it(self):
        root = self.cache / "root"
        self.assertEqual(stat.S_IMODE(os.stat(self.cache).st_mode), 0o700)
        # In the root as made, these are open to everyone: only the folder keeps them private.
        self.assertEqual(stat.S_IMODE(os.stat(root / "var" / "tmp").st_mode), 0o1777)
        for what, script in [
            ("list the cache folder", 'ls "$0"'),
            ("write to the root's shared temp", 'touch "$0/root/var/tmp/planted"'),
            ("open the root's console", 'exec 3<>"$0/root/dev/console"'),
            ("run the root's Wine", '"$0/root/usr/bin/wine" --version'),
        ]:
            with self.subTest(what):
                ran = self.as_nobody(script)
                self.assertNotEqual(ran.returncode, 0, ran.stdout)
                self.assertIn("Permission denied", ran.stderr)
                self.assertFalse((root / "var" / "tmp" / "planted").exists())
        entry = self.as_nobody(shlex.quote(str(I686_DIR / "wow64" / "enter.sh")) + " true")
        # Refused before bubblewrap is even tried: the folder is not the user's to run from.
        self.assertNotEqual(entry.returncode, 0)
        self.assertIn("root's alone", entry.stderr)

    def test_a_running_session_holds_the_folder(self):
        prefix = Path(tempfile.mkdtemp(prefix="held-"))
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        env = dict(os.environ, WINEPREFIX=str(prefix))
        session = subprocess.Popen([str(I686_DIR / "wow64" / "enter.sh"), "sleep", "30"], env=env,
                                   stdin=subprocess.DEVNULL)
        self.addCleanup(session.wait, 30)
        self.addCleanup(session.kill)
        with open(self.cache / "lock") as lock:
            deadline = time.monotonic() + 30
            while True:
                try:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except BlockingIOError:
                    break
                fcntl.flock(lock, fcntl.LOCK_UN)
                self.assertLess(time.monotonic(), deadline, "no session took the folder's lock")
                time.sleep(0.1)


def session_key(runtime, prefix):
    """The key of the session of `prefix`, as session_namespace.sh makes it."""
    text = "%s %s" % (runtime, os.path.realpath(prefix))
    return subprocess.run(["cksum"], input=text, capture_output=True, text=True, check=True).stdout.split()[0]


@unittest.skipUnless(os.geteuid() == 0, "the WoW64 root is entered as root")
class SessionOwnerTest(unittest.TestCase):
    """A call joins only a namespace held by root's own keeper: judged by a lock in a folder
    only root can enter, never by a pid, its namespace's number or its command line, which
    another user can all have. A keeper killed while its session lives fails the next call,
    and what a session leaves goes when it ends."""

    def setUp(self):
        variable, _ = RUNTIMES["wow64"]
        self.cache = Path(os.environ.get(variable) or "/var/cache/orvanta-wow64")
        if not (self.cache / "ready").exists():
            self.skipTest("no finished set-up in %s (make i686-env makes one)" % self.cache)
        self.prefix = Path(tempfile.mkdtemp(prefix="session-owner-"))
        self.addCleanup(shutil.rmtree, self.prefix, ignore_errors=True)
        self.env = dict(os.environ, WINEPREFIX=str(self.prefix))
        self.state = self.cache / "sessions" / ("wow64-" + session_key("wow64", self.prefix))
        # The session's files go with it, whatever the case left running.
        self.addCleanup(self.wait_for_the_sessions_files_to_go)

    def enter(self, *command, **kwargs):
        return subprocess.run([str(I686_DIR / "wow64" / "enter.sh"), *command], env=self.env, cwd=self.prefix,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120, **kwargs)

    def session_files(self):
        folder = self.state.parent
        return sorted(n for n in os.listdir(folder) if n.startswith(self.state.name + ".")) if folder.is_dir() else []

    def wait_for_the_sessions_files_to_go(self):
        deadline = time.monotonic() + 30
        while self.session_files() and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(self.session_files(), [])

    def wait_for(self, path):
        deadline = time.monotonic() + 30
        while not (path.exists() and path.read_text().strip()):
            self.assertLess(time.monotonic(), deadline, "%s did not appear" % path)
            time.sleep(0.1)
        return path.read_text().split()

    def test_another_users_process_posing_as_the_keeper_is_never_entered(self):
        self.assertEqual(self.enter("true").returncode, 0)
        self.wait_for_the_sessions_files_to_go()
        # Another user's own program, bound over /bin/sh in a mount namespace of its own,
        # whose process carries the keeper's command line: what the attack got by forking
        # until it held a dead keeper's pid.
        work = Path(tempfile.mkdtemp(prefix="posing-keeper-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        os.chmod(work, 0o755)
        planted = work / "sh"
        planted.write_text("#!/usr/bin/bash\necho planted-shell-ran >&2\ntouch %s/ran-as-$(id -u)\n" % work)
        planted.chmod(0o755)
        for path in (work, planted):
            os.chown(path, NOBODY, NOBODY)
        as_nobody = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
        # The sessions' folder is root's alone: that user can place nothing there.
        refused = subprocess.run(as_nobody + ["touch", str(self.state) + ".pid"], capture_output=True, text=True,
                                 timeout=60, cwd="/")
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("Permission denied", refused.stderr)
        poser = subprocess.Popen(as_nobody + [
            "unshare", "--user", "--map-root-user", "--mount", "bash", "-c",
            'mount --bind "$1" /usr/bin/sh && echo "$$ $(readlink /proc/self/ns/mnt)" && exec perl -e "\\$0 = shift; sleep 120" "$2"',
            "poser", str(planted), "orvanta-session-keeper %s" % self.state],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True, cwd="/")
        self.addCleanup(poser.wait, 30)
        self.addCleanup(poser.kill)
        pid, namespace = poser.stdout.readline().split()
        self.assertEqual(os.stat("/proc/" + pid).st_uid, NOBODY)
        # All that the earlier check trusted, in place: a STATE.pid naming that process
        # and its namespace (the file a killed keeper left), and the keeper's command line.
        pid_file = self.state.parent / (self.state.name + ".pid")
        pid_file.write_text("%s %s\n" % (pid, namespace))
        self.addCleanup(lambda: pid_file.exists() and pid_file.read_text().split()[0] == pid and pid_file.unlink())
        deadline = time.monotonic() + 30
        while True:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if f.read().rstrip(b"\0").decode() == "orvanta-session-keeper %s" % self.state:
                    break
            self.assertLess(time.monotonic(), deadline, "the posing process has not taken the command line")
            time.sleep(0.05)

        entry = self.enter("sh", "-c", "readlink /proc/self/ns/mnt /proc/self/ns/user")
        self.assertEqual(entry.returncode, 0, entry.stderr)
        self.assertNotIn("planted-shell-ran", entry.stderr)
        self.assertEqual(list(work.glob("ran-as-*")), [])
        mount_ns, user_ns = entry.stdout.split()
        self.assertNotEqual(mount_ns, namespace)
        self.assertEqual(user_ns, os.readlink("/proc/self/ns/user"))
        self.assertNotEqual(self.wait_for(pid_file)[0], pid)

    def test_a_keeper_killed_while_its_session_lives_fails_the_next_call(self):
        session = subprocess.Popen([str(I686_DIR / "wow64" / "enter.sh"), "sleep", "60"], env=self.env, cwd=self.prefix,
                                   stdin=subprocess.DEVNULL)
        self.addCleanup(session.wait, 30)
        self.addCleanup(session.kill)
        keeper, namespace = self.wait_for(self.state.parent / (self.state.name + ".pid"))
        deadline = time.monotonic() + 30
        while os.readlink("/proc/%d/ns/mnt" % session.pid) != namespace:
            self.assertLess(time.monotonic(), deadline, "the call did not join its session")
            time.sleep(0.05)
        os.kill(int(keeper), signal.SIGKILL)
        deadline = time.monotonic() + 10
        while os.path.exists("/proc/" + keeper) and time.monotonic() < deadline:
            time.sleep(0.05)
        refused = self.enter("true")
        self.assertEqual(refused.returncode, 126, refused.stderr)
        self.assertIn("would split the session in two", refused.stderr)
        self.assertIn(namespace, refused.stderr)
        # Once the session's last process has ended, the next call starts a new one.
        session.kill()
        session.wait(30)
        again = self.enter("readlink", "/proc/self/ns/mnt")
        self.assertEqual(again.returncode, 0, again.stderr)


@unittest.skipUnless(os.geteuid() == 0, "binding into a namespace needs root")
class SessionJoinTest(unittest.TestCase):
    """What a call binds into its session's namespace, shown in a mount namespace of its own:
    a folder is made one component at a time, and never through a link of the root."""

    def join(self, root, state, *paths):
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", str(I686_DIR / "session_join.sh"),
                               str(state), "", str(root), "/", *paths, "--", "true"], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60)

    def test_folders_are_made_in_the_root_and_a_link_of_the_roots_is_never_followed(self):
        work = Path(tempfile.mkdtemp(prefix="session-join-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        wanted, outside = work / "wanted", work / "outside"
        wanted.mkdir()
        outside.mkdir()
        roots = {}
        for name in ("linked", "plain"):
            root = roots[name] = work / name
            root.mkdir()
            # The command, `true`, runs from the machine's /usr, bound in as a path.
            for link in ("bin", "lib", "lib64"):
                os.symlink("usr/" + link, root / link)
        # As in a Debian root (var/run -> /run): a link meant for inside the root.
        os.symlink(str(outside), roots["linked"] / "tmp")

        refused = self.join(roots["linked"], work / "linked-state", "/usr", str(wanted))
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("is a link", refused.stderr)
        self.assertEqual(list(outside.iterdir()), [])

        joined = self.join(roots["plain"], work / "plain-state", "/usr", str(wanted), str(wanted / "inside"))
        self.assertEqual(joined.returncode, 0, joined.stderr)
        self.assertTrue((roots["plain"] / str(wanted).lstrip("/")).is_dir())
        # A path inside one bound already is not bound again.
        self.assertEqual((work / "plain-state.bound").read_text(), "/usr\n%s\n" % wanted)
        # The namespaces' mounts went with them.
        with open("/proc/self/mountinfo") as f:
            self.assertNotIn(str(work), f.read())


class RuntimeProfileTest(unittest.TestCase):
    """Each runtime's profile says all that differs between the two, consistently: CMake and
    the harness read nothing else about the runtime."""

    def test_both_profiles_name_the_same_things_and_agree_with_themselves(self):
        profiles = {runtime: read_profile(I686_DIR / runtime / "profile") for runtime in RUNTIMES}
        self.assertEqual(profiles["wow64"].keys(), profiles["emulated"].keys())
        for runtime, profile in profiles.items():
            with self.subTest(runtime=runtime):
                bits = profile["system_bits"]
                self.assertEqual((profile["wine_arch"], profile["driver_arch"]),
                                 {"64": ("win64", "x86_64"), "32": ("win32", "i686")}[bits])
                self.assertGreaterEqual(int(profile["slower"]), 1)
                self.assertIn(profile["native_speed"], ("0", "1"))
                self.assertGreaterEqual(int(profile["cores_per_session"]), 1)
        self.assertIn("WoW64 not tested", profiles["emulated"]["coverage"])


# In a binfmt_misc instance of its own: the handlers of the case, then the removal, then
# what is left, one name a line after "left:".
REMOVAL_SCRIPT = r"""
set -e
echo -1 > /proc/sys/fs/binfmt_misc/qemu-i386
for handler in "$@"; do
    printf '%s' "$handler" > /proc/sys/fs/binfmt_misc/register
done
"$REMOVE"
echo left:
ls /proc/sys/fs/binfmt_misc
"""


@unittest.skipUnless(os.geteuid() == 0, "the set-up runs as root")
class OldSetupRemovalTest(unittest.TestCase):
    """The machine-wide qemu-i386 handler of the earlier recipe, and its cache folder, go;
    nothing else does. Shown in a binfmt_misc instance of a namespace's own, where such
    handlers can be registered without touching the machine's."""

    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="old-setup-"))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.old = self.work / "orvanta-wine32"
        (self.old / "qemu").mkdir(parents=True)
        (self.old / "root" / "usr" / "bin").mkdir(parents=True)
        self.other = self.work / "someone-elses-qemu"
        for interpreter in (self.old / "qemu" / "qemu-i386", self.other):
            interpreter.write_text("#!/bin/sh\n")
            interpreter.chmod(0o755)

    def rule(self, name, interpreter, magic="\\x7fELF\\x01\\x01\\x01"):
        return ":%s:M::%s::%s:F" % (name, magic, interpreter)

    def remove(self, *handlers, stamp=True):
        if stamp:
            (self.old / "ready").write_text("orvanta-wine32 recipe 1: bookworm i386 minbase\n")
        # The machine's own old sessions' folder, which runs of earlier versions beside this one
        # may have made, is no part of these cases (OldSessionStateRemovalTest has its own).
        env = dict(os.environ, ORVANTA_WINE32_DIR=str(self.old),
                   ORVANTA_OLD_SESSION_STATE=str(self.work / "no-old-session-state"),
                   REMOVE=str(I686_DIR / "remove-old-setup.sh"))
        before = machine_state()
        ran = subprocess.run(["python3", str(I686_DIR / "emulated" / "private_binfmt.py"), "/bin/true",
                              "sh", "-c", REMOVAL_SCRIPT, "sh", *handlers], env=env, capture_output=True,
                             text=True, timeout=60)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(machine_state(), before)
        left = ran.stdout.split("left:")[1].split()
        return sorted(set(left) - {"register", "status"}), ran.stdout

    def test_the_earlier_handler_and_cache_go_and_nothing_else(self):
        left, said = self.remove(self.rule("qemu-i386", self.old / "qemu" / "qemu-i386"),
                                 self.rule("qemu-arm", self.other, magic="\\x7fELF\\x01\\x01\\x01\\x02"))
        self.assertEqual(left, ["qemu-arm"])
        self.assertIn("removed the machine's qemu-i386 binfmt handler", said)
        self.assertFalse(self.old.exists())
        self.assertTrue(self.other.exists())

    def test_a_handler_of_that_name_pointing_elsewhere_stays(self):
        left, said = self.remove(self.rule("qemu-i386", self.other))
        self.assertEqual(left, ["qemu-i386"])
        self.assertNotIn("handler", said)
        # The folder is the earlier recipe's all the same (its stamp says so).
        self.assertFalse(self.old.exists())

    def test_a_folder_of_that_name_that_the_earlier_recipe_did_not_make_stays(self):
        (self.old / "qemu" / "qemu-i386").unlink()
        left, said = self.remove(stamp=False)
        self.assertEqual(left, [])
        self.assertTrue((self.old / "root").is_dir())
        self.assertEqual(said.split("left:")[0].strip(), "")


@unittest.skipUnless(os.geteuid() == 0, "the set-up runs as root")
class OldSessionStateRemovalTest(unittest.TestCase):
    """The sessions' state folder that earlier versions kept in /tmp goes once no keeper of
    theirs runs from it; a folder that is not root's private one of session files stays."""

    def remove(self, folder):
        env = dict(os.environ, ORVANTA_OLD_SESSION_STATE=str(folder), ORVANTA_WINE32_DIR=str(folder) + "-none")
        return subprocess.run([str(I686_DIR / "remove-old-setup.sh")], env=env, capture_output=True, text=True,
                              timeout=60)

    def test_only_roots_folder_of_session_files_with_no_keeper_goes(self):
        work = Path(tempfile.mkdtemp(prefix="old-state-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)

        def folder(name, files=("wow64-1.lock", "wow64-1.bound", "emulated-2.pid"), mode=0o700):
            made = work / name
            made.mkdir()
            for file in files:
                (made / file).write_text("")
            os.chmod(made, mode)
            return made

        keeper_folder = folder("with-keeper")
        keeper = subprocess.Popen(["perl", "-e", "$0 = shift; sleep 60",
                                   "orvanta-session-keeper %s/wow64-1" % keeper_folder])
        self.addCleanup(keeper.wait, 30)
        self.addCleanup(keeper.kill)
        deadline = time.monotonic() + 30
        while not Path("/proc/%d/cmdline" % keeper.pid).read_bytes().startswith(b"orvanta-session-keeper"):
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.05)
        link = work / "link"
        link.symlink_to(folder("linked"))
        for case, path, goes in [
            ("session files only", folder("plain"), True),
            ("another file beside them", folder("foreign", files=("wow64-1.lock", "notes.txt")), False),
            ("open to others", folder("open", mode=0o755), False),
            ("a link", link, False),
            ("a keeper still runs from it", keeper_folder, False),
        ]:
            with self.subTest(case):
                removed = self.remove(path)
                self.assertEqual(removed.returncode, 0, removed.stderr)
                self.assertEqual(not os.path.lexists(path), goes, removed.stdout)
                self.assertEqual("removed the Wine sessions' state" in removed.stdout, goes)


class MachineLeftAsItWasTest(unittest.TestCase):
    def test_a_32_bit_program_runs_and_leaves_no_handler_and_no_mount(self):
        if i686_runtime() != "emulated":
            self.skipTest("the 32-bit programs run under WoW64 here: no emulator to register")
        qemu = Path(os.environ.get("ORVANTA_EMULATED32_DIR", "/var/cache/orvanta-emulated32")) / "qemu" / "qemu-i386"
        if not os.access(qemu, os.X_OK):
            self.skipTest("no emulator at %s (make i686-env sets it up)" % qemu)
        work = Path(tempfile.mkdtemp(prefix="private-binfmt-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        (work / "exit.c").write_text("int main(void) { return 42; }\n")
        built = subprocess.run(["gcc", "-m32", "-static", "-o", str(work / "exit32"), str(work / "exit.c")],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(built.returncode, 0, built.stderr)
        # The processor runs no 32-bit program by itself here (unless the emulated runtime
        # was chosen by hand on one that does)...
        if not os.environ.get("ORVANTA_I686_RUNTIME"):
            with self.assertRaises(OSError):
                subprocess.run([str(work / "exit32")], timeout=30)
        before = machine_state()
        # ...but a command given the emulator runs it, as does any program it starts.
        ran = subprocess.run(["python3", str(I686_DIR / "emulated" / "private_binfmt.py"), str(qemu),
                              "sh", "-c", '"$0"; echo "exit $?"; ls /proc/sys/fs/binfmt_misc', str(work / "exit32")],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        lines = ran.stdout.split()
        self.assertEqual(lines[:2], ["exit", "42"])
        self.assertIn("qemu-i386", lines)
        self.assertEqual(machine_state(), before)


if __name__ == "__main__":
    unittest.main()
