"""How the end-to-end sessions are sized from the machine (tests/e2e/CMakeLists.txt), shown by
configuring the project for machines of several widths and both i686 runtimes and reading what
CTest would run: every Wine file once per architecture, no session a chain where cores are free,
Orvanta's timing suites on sessions of their own with a core each, and the i686 part beside the
x86_64 part unless it is emulated on a narrow machine."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from collections import defaultdict
from pathlib import Path

from harness.wine import REPO

E2E = Path(__file__).resolve().parent


def wine_files():
    """{suite: (pool, timeout)} of the suite table's rows that run under Wine."""
    text = (E2E / "suites.cmake").read_text()
    rows = text.split("set(E2E_SUITES", 1)[1].split(")", 1)[0].splitlines()
    cells = [row.split() for row in rows if row.strip() and not row.lstrip().startswith("#")]
    return {c[0]: (c[2].rstrip("0123456789"), int(c[3])) for c in cells if c[2] != "-"}


class SessionSizingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = Path(tempfile.mkdtemp(prefix="e2e-sizing-"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.build, ignore_errors=True)

    def configure(self, cores, runtime):
        """{test name: {property: value}} of a configure for `cores` cores and `runtime`."""
        env = dict(os.environ, E2E_CORES=str(cores), ORVANTA_I686_RUNTIME=runtime)
        made = subprocess.run(["cmake", "-S", str(REPO), "-B", str(self.build), "-DCMAKE_BUILD_TYPE=Debug"],
                              env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        listed = subprocess.run(["ctest", "--test-dir", str(self.build), "--show-only=json-v1"],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        return {t["name"]: {p["name"]: p["value"] for p in t.get("properties", [])}
                for t in json.loads(listed.stdout)["tests"]}

    def test_sessions_follow_the_machines_width_and_runtime(self):
        files = wine_files()
        for cores, runtime in [(1, "wow64"), (2, "wow64"), (2, "emulated"), (6, "emulated"), (15, "wow64"),
                               (15, "emulated"), (64, "wow64")]:
            with self.subTest(cores=cores, runtime=runtime):
                tests = self.configure(cores, runtime)
                for arch in ("x86_64", "i686"):
                    sessions = defaultdict(list)
                    for suite, (pool, weight) in files.items():
                        props = tests["e2e.%s.test_%s" % (arch, suite)]
                        (fixture,) = props["FIXTURES_REQUIRED"]
                        sessions[fixture].append((pool, weight))
                        self.assertEqual(props.get("PROCESSORS", 1), 2 if pool == "orvanta" else 1, suite)
                    # A session holds one pool's files only, and a pool's files are spread
                    # evenly over its sessions by weight: no session's weight is more than
                    # the pool's heaviest file above another's.
                    loads = defaultdict(list)
                    for fixture, held in sessions.items():
                        self.assertEqual(len({pool for pool, _ in held}), 1, (arch, fixture, held))
                        loads[held[0][0]].append(sum(weight for _, weight in held))
                    for pool, per_session in loads.items():
                        heaviest = max(weight for p, weight in files.values() if p == pool)
                        self.assertLessEqual(max(per_session) - min(per_session), heaviest, (arch, pool, per_session))
                    per_core = 1 if arch == "x86_64" or runtime == "wow64" else 2
                    least = 3 if arch == "x86_64" else 2
                    self.assertEqual(len(sessions), min(len(files), max(least, cores // per_core)),
                                     (arch, sorted(sessions)))
                waits = tests["e2e.i686.prefix.template"].get("DEPENDS", [])
                self.assertEqual("e2e.x86_64.prefix.template.discard" in waits,
                                 runtime == "emulated" and cores < 8, waits)


if __name__ == "__main__":
    unittest.main()
