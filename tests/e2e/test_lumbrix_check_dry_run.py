"""lumbrix-check's dry run (--registry) against the real clean-up under Wine, call for call.

A key the dry run records as deleted stays in Wine's registry, but the dry run answers for it as
Lumbrix sees the registry then: gone from its parent's subkeys too. So a walk over a key from which
an earlier rule deleted a subkey makes the calls Lumbrix makes (the clean-up's own engine in
regclean_runner.exe, over Lumbrix's Win32 adapters, prints them), and where the clean-up's bound
ends the run, the dry run lists the deletion Lumbrix makes in its last calls."""
import json
import os
import re
import shutil
import unittest

from harness import session

BASE = "HKEY_CURRENT_USER\\Software\\LumbrixDryRunE2E"


class LumbrixCheckDryRunTest(unittest.TestCase):
    counter = 0

    @classmethod
    def setUpClass(cls):
        cls.s = session()

    def setUp(self):
        LumbrixCheckDryRunTest.counter += 1
        self.dir = self.s.temp_dir()
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.key = "%s\\%d-%d" % (BASE, os.getpid(), LumbrixCheckDryRunTest.counter)
        self.rel = self.key.split("\\", 1)[1]
        self.addCleanup(self.s.reg_delete_key, self.key)

    @classmethod
    def tearDownClass(cls):
        cls.s.reg_delete_key(BASE)

    def import_reg(self, keys):
        """{key below the test's key: {value: text}}, with Wine's `reg import`."""
        lines = ["REGEDIT4", ""]
        for key, values in keys.items():
            lines.append("[%s\\%s]" % (self.key, key))
            lines += ['"%s"="%s"' % (name, text) for name, text in values.items()]
            lines.append("")
        path = self.dir / "tree.reg"
        path.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))
        result = self.s.run("reg", ["import", self.s.win_path(path)], timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)

    def tree(self):
        """{key: set of value names} of everything below the test's key."""
        tree, pending = {}, [self.key]
        while pending:
            current = pending.pop()
            found = self.s.reg_query(current)
            if found is None:
                continue
            tree[current] = set(found.values)
            pending.extend(current + "\\" + sub for sub in found.subkeys)
        return tree

    def gone(self, before, after):
        keys = set(before) - set(after)
        values = {(k, v) for k, names in before.items() if k in after for v in names - after[k]}
        return keys, values

    def dry_run(self, dat, timeout=240):
        result = self.s.run(self.s.exe("lumbrix-check.exe"), ["--registry", "--json", self.s.win_path(dat)],
                            timeout=timeout)
        self.assertIn(result.returncode, (0, 1, 2), result.stderr)
        report = json.loads(result.stdout)
        keys = {d["key"] for d in report["dry_run"] if d["kind"] == "key"}
        values = {(d["key"], d["value"]) for d in report["dry_run"] if d["kind"] == "value"}
        return report, keys, values

    def write_dat(self, folder, text):
        folder.mkdir()
        dat = folder / "Lumbrix.dat"
        dat.write_bytes(text.replace("\n", "\r\n").encode("ascii"))
        return dat

    def test_a_walk_after_a_deletion_by_path_makes_lumbrixs_calls(self):
        # Rule 0 deletes Walk\A by its path; rule 1 walks Walk and deletes each subkey whose Marker is
        # yes. Lumbrix's walk no longer meets A; a dry run that named A from Wine's registry would
        # make two calls more for it (its name, and an open that fails).
        self.import_reg({"Walk\\%s" % name: {"Marker": "yes" if name != "C" else "no"} for name in "ABCDE"})
        text = ("[Del_Registry]\nDel_RegNum=2\n"
                "[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\\Walk\nDel_CheckParentKey=A\n"
                "Del_DoubleCheck=0\nDel_Type=3\n"
                "[Del_Registry_1]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\\Walk\nDel_CheckItem=Marker\n"
                "Del_CheckValue=yes\nDel_Type=3\n" % {"k": self.rel})
        dat = self.write_dat(self.dir / "check", text)
        before = self.tree()
        report, keys, values = self.dry_run(dat)
        self.assertEqual(self.tree(), before, "the dry run deletes nothing")

        # The clean-up's own engine, deleting: its calls as the bound counts them.
        runner = self.s.run(self.s.exe("regclean_runner.exe"), ["clean", self.s.win_path(dat)], timeout=120)
        self.assertEqual(runner.returncode, 0, runner.stderr)
        calls = re.search(r"calls=(\d+) bound_reached=(\d)", runner.stdout)
        self.assertIsNotNone(calls, runner.stdout)
        self.assertEqual(report["dry_run_totals"]["calls"], int(calls.group(1)))
        self.assertFalse(report["dry_run_totals"]["bound_reached"])
        # One count read, rule 0: nine reads, two opens and the deletion; rule 1: nine reads, the start
        # key, and for B, C, D, E a name, an open and the check's read, the deletion for three; the end.
        self.assertEqual(int(calls.group(1)), 1 + 12 + 10 + 4 * 3 + 3 + 1)
        self.assertEqual(self.gone(before, self.tree()), (keys, values))

    def test_at_the_bound_the_dry_run_lists_the_deletion_lumbrix_makes_last(self):
        # Rule 0 names 757 values of Pad (none there: a read and a deletion call each), rule 1 deletes
        # Walk\Sub000 by its path, rule 2 walks Walk's 200 subkeys and names 1,000 values of each, the
        # first of them V (2,003 calls a subkey). 1 + 1,525 + 12 + 10 calls before the walk: the
        # bound of 300,000 leaves 5 for the 150th subkey it walks, Sub150: its name, its open, the
        # check's read, the read of Del_Item0 and the deletion of V. Two calls more (Sub000 named
        # from Wine's registry and opened in vain) would end the dry run before that deletion.
        subkeys = {"Walk\\Sub%03d" % i: {"Marker": "yes", "V": "x"} for i in range(200)}
        subkeys["Pad"] = {"Keep": "x"}
        self.import_reg(subkeys)
        text = ("[Del_Registry]\nDel_RegNum=3\n"
                "[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\nDel_CheckParentKey=Pad\n"
                "Del_DoubleCheck=0\nDel_Type=1\nDel_ItemNum=757\n"
                "[Del_Registry_1]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\\Walk\nDel_CheckParentKey=Sub000\n"
                "Del_DoubleCheck=0\nDel_Type=3\n"
                "[Del_Registry_2]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\\Walk\nDel_CheckItem=Marker\n"
                "Del_CheckValue=yes\nDel_Type=1\nDel_ItemNum=1000\nDel_Item0=V\n" % {"k": self.rel})
        dat = self.write_dat(self.dir / "app", text)
        before = self.tree()
        report, keys, values = self.dry_run(dat)
        self.assertTrue(report["dry_run_totals"]["bound_reached"])
        self.assertEqual(report["dry_run_totals"]["calls"], 300000)
        walk = self.key + "\\Walk\\"
        self.assertEqual(keys, {walk + "Sub000"})
        self.assertIn((walk + "Sub150", "V"), values)
        self.assertNotIn((walk + "Sub151", "V"), values)

        shutil.copy(self.s.exe("Lumbrix.exe"), self.dir / "app" / "Lumbrix.exe")
        run = self.s.run(self.dir / "app" / "Lumbrix.exe", cwd=self.dir / "app", timeout=240)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(self.gone(before, self.tree()), (keys, values))


if __name__ == "__main__":
    unittest.main()
