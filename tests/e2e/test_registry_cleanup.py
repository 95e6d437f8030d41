"""Lumbrix's registry clean-up engine against Wine's real registry: the rules of a configuration
file delete exactly the values and keys they name and whose checks pass, under HKEY_CURRENT_USER
and HKEY_LOCAL_MACHINE, and leave everything else in the tree as it was. The registry is written
and read back with Wine's own `reg import` / `reg export`; the engine runs inside
regclean_runner.exe over the same Win32 registry and profile adapters that Lumbrix.exe uses.

The runner's self-check shows that the real registry and profile functions behave as the in-memory
fakes of the unit tests assume (tests/unit/lumbrix/fake_ports_test.cpp checks the same facts on
the fakes)."""
import os
import re
import unittest

from harness import session, session_arch
from harness.wine import runs_on_64_bit_windows

BASE = "Software\\LumbrixRegClean"
RUNNER = "regclean_runner.exe"


def read_reg_export(path):
    """A .reg file written by `reg export` as {key: {value name: data text}} ('@' is the
    unnamed value); continuation lines are joined."""
    text = path.read_bytes().decode("utf-16")
    lines, pending = [], ""
    for raw in text.splitlines():
        line = pending + raw.strip() if pending else raw.rstrip()
        if line.endswith("\\") and not line.startswith("["):
            pending = line[:-1]
            continue
        pending = ""
        lines.append(line)
    tree, current = {}, None
    for line in lines:
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            tree[current] = {}
        elif current is not None and line:
            match = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
            if match:
                name = "@" if match.group(1) == "@" else match.group(2).replace('\\"', '"').replace("\\\\", "\\")
                tree[current][name] = match.group(3)
    return tree


def flatten(tree):
    """Keys as 'KEY' and values as 'KEY @name=data'."""
    lines = set()
    for key, values in tree.items():
        lines.add(key)
        for name, data in values.items():
            lines.add("%s @%s=%s" % (key, name, data))
    return lines


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def reg_hex(data):
    return "hex:" + ",".join("%02x" % b for b in data)


class RegistryCleanupTest(unittest.TestCase):
    counter = 0

    def setUp(self):
        self.s = session()
        RegistryCleanupTest.counter += 1
        self.tag = "%d-%d" % (os.getpid(), RegistryCleanupTest.counter)
        self.cu = "HKEY_CURRENT_USER\\%s\\%s" % (BASE, self.tag)
        self.lm = "HKEY_LOCAL_MACHINE\\%s\\%s" % (BASE, self.tag)
        self.dir = self.s.temp_dir()
        for key in (self.cu, self.lm):
            self.addCleanup(self.s.reg_delete_key, key)

    @classmethod
    def tearDownClass(cls):
        s = session()
        for root in ("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"):
            s.reg_delete_key("%s\\%s" % (root, BASE))

    # ---- helpers ----------------------------------------------------------

    @staticmethod
    def programs_view():
        """reg.exe's option for the registry view the programs under test use: the system's
        reg.exe is a 64-bit program, and a 32-bit program on 64-bit Windows sees the 32-bit
        view."""
        arch = session_arch()
        return ["/reg:32"] if arch == "i686" and runs_on_64_bit_windows(arch) else []

    def import_tree(self, keys):
        """keys: {full key path: {value name ('@' unnamed): str (REG_SZ) or bytes (REG_BINARY)}}."""
        out = ["REGEDIT4", ""]
        for key, values in keys.items():
            out.append("[%s]" % key)
            for name, data in values.items():
                left = "@" if name == "@" else reg_string(name)
                right = reg_hex(data) if isinstance(data, bytes) else reg_string(data)
                out.append("%s=%s" % (left, right))
            out.append("")
        path = self.dir / "tree.reg"
        path.write_bytes(("\r\n".join(out) + "\r\n").encode("cp1252"))
        result = self.s.run("reg", ["import", self.s.win_path(path)] + self.programs_view(), timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)

    def export(self):
        """Both test trees, as flat lines, read back through Wine's reg.exe."""
        lines = set()
        for n, key in enumerate((self.cu, self.lm)):
            path = self.dir / ("export%d.reg" % n)
            result = self.s.run("reg", ["export", key, self.s.win_path(path), "/y"] + self.programs_view(), timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines |= flatten(read_reg_export(path))
        return lines

    def run_rules(self, ini_text):
        path = self.dir / "Lumbrix.dat"
        path.write_bytes(ini_text.replace("\n", "\r\n").encode("cp1252"))
        result = self.s.run(self.s.exe(RUNNER), ["clean", self.s.win_path(path)], timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)

    def assert_removed_exactly(self, before, after, removed):
        """`after` is `before` without the entries named in `removed` (a key with its values, or
        'KEY @name' for one value) and without anything new or changed."""
        expected_gone = set()
        for entry in removed:
            named = set()
            for line in before:
                if " @" in entry:
                    if line.split("=", 1)[0] == entry:
                        named.add(line)
                elif line == entry or line.startswith(entry + " @") or line.startswith(entry + "\\"):
                    named.add(line)
            self.assertTrue(named, "%s is in the tree before the run" % entry)
            expected_gone |= named
        self.assertEqual(sorted(after - before), [], "nothing is added or changed")
        self.assertEqual(sorted(before - after), sorted(expected_gone))

    # ---- tests ------------------------------------------------------------

    def test_rules_delete_what_they_name_and_pass_and_nothing_else(self):
        cu, lm = self.cu, self.lm
        yes = "yes"
        self.import_tree({
            cu + "\\Plain": {"Keep": "keep", "Drop1": "d1", "Drop2": "d2", "@": "unnamed"},
            cu + "\\Checked": {"Marker": yes, "Drop1": "c1", "Keep": "k"},
            cu + "\\Cased": {"Marker": "YES", "Drop1": "x"},
            cu + "\\Long": {"Marker": b"yes\0" + b"p" * 296, "Drop1": "l"},
            cu + "\\Raw": {"Marker": b"yes"},
            cu + "\\Walk\\A": {"Marker": yes},
            cu + "\\Walk\\B": {"Marker": yes},
            cu + "\\Walk\\C": {"Marker": yes},
            cu + "\\Walk\\D": {"Marker": "no"},
            cu + "\\Walk\\E": {"Marker": yes},
            cu + "\\Walk\\E\\Child": {"v": "1"},
            cu + "\\Walk\\F": {"Marker": yes},
            cu + "\\Sub": {"Marker": "outer"},
            cu + "\\Sub\\Inner": {"Marker": yes},
            cu + "\\Start": {"Keep": "k"},
            cu + "\\Later\\Gone": {"x": "1"},
            cu + "\\Lower": {"Drop1": "cu"},
            lm + "\\Lower": {"Drop1": "lm", "Keep": "k"},
            lm + "\\App": {"Marker": yes, "Drop1": "m1", "Keep": "k"},
        })
        start = "%s\\%s" % (BASE, self.tag)
        rules = [
            # unchecked, delete type 1: two named values and (Del_Item2 missing) the unnamed one
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Plain\nDel_DoubleCheck=0\n"
            "Del_Type=1\nDel_ItemNum=3\nDel_Item0=Drop1\nDel_Item1=drop2\n" % start,
            # checked parent, passes
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Checked\nDel_CheckItem=Marker\n"
            "Del_CheckValue=yes\nDel_ItemNum=1\nDel_Item0=Drop1\n" % start,
            # checked parent, value differs in case only: nothing
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Cased\nDel_CheckItem=Marker\n"
            "Del_CheckValue=yes\nDel_ItemNum=1\nDel_Item0=Drop1\n" % start,
            # checked parent, check data over 256 bytes: nothing
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Long\nDel_CheckItem=Marker\n"
            "Del_CheckValue=yes\nDel_Type=3\n" % start,
            # checked parent, data without a zero byte equals the text: the key goes
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Raw\nDel_CheckItem=Marker\n"
            "Del_CheckValue=yes\nDel_Type=3\n" % start,
            # checked walk, type 3: A, B, C and F go; D fails the check; E has a subkey (refused)
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\\Walk\nDel_CheckItem=Marker\nDel_CheckValue=yes\n"
            "Del_Type=3\n" % start,
            # checked parent, type 2: the checked sub key goes
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Sub\nDel_CheckSubKey=Inner\n"
            "Del_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=2\n" % start,
            # unchecked, type 3, no parent path: the start key itself is never deleted
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\\Start\nDel_DoubleCheck=0\nDel_Type=3\n" % start,
            # unchecked, type 3 on a parent path
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Later\\Gone\nDel_DoubleCheck=0\n"
            "Del_Type=3\n" % start,
            # a later rule whose start key the rule before removed: nothing
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\\Later\\Gone\nDel_DoubleCheck=0\nDel_ItemNum=1\n"
            "Del_Item0=x\n" % start,
            # a root name in lower case means HKEY_LOCAL_MACHINE
            "Del_RootKey=hkey_current_user\nDel_StartKey=%s\nDel_CheckParentKey=Lower\nDel_DoubleCheck=0\n"
            "Del_ItemNum=1\nDel_Item0=Drop1\n" % start,
            # HKEY_LOCAL_MACHINE, checked parent
            "Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=%s\nDel_CheckParentKey=App\nDel_CheckItem=Marker\n"
            "Del_CheckValue=yes\nDel_ItemNum=1\nDel_Item0=Drop1\n" % start,
        ]
        # Beyond Del_RegNum: never read.
        beyond = ("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\nDel_CheckParentKey=Plain\nDel_DoubleCheck=0\n"
                  "Del_ItemNum=1\nDel_Item0=Keep\n" % start)
        ini = "[Program Group]\nName=unused\n[Del_Registry]\nDel_RegNum=%d\n" % len(rules)
        for n, rule in enumerate(rules + [beyond]):
            ini += "[Del_Registry_%d]\n%s" % (n, rule)

        before = self.export()
        self.run_rules(ini)
        after = self.export()

        self.assert_removed_exactly(before, after, [
            cu + "\\Plain @Drop1", cu + "\\Plain @Drop2", cu + "\\Plain @@",
            cu + "\\Checked @Drop1",
            cu + "\\Raw",
            cu + "\\Walk\\A", cu + "\\Walk\\B", cu + "\\Walk\\C", cu + "\\Walk\\F",
            cu + "\\Sub\\Inner",
            cu + "\\Later\\Gone",
            lm + "\\Lower @Drop1",
            lm + "\\App @Drop1",
        ])

    def test_no_rule_count_or_no_file_changes_nothing(self):
        self.import_tree({self.cu + "\\App": {"Marker": "yes", "Drop1": "d"}, self.lm: {}})
        rule = ("[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%s\\%s\nDel_CheckParentKey=App\n"
                "Del_DoubleCheck=0\nDel_Type=3\n" % (BASE, self.tag))
        before = self.export()
        for ini in ("[Del_Registry]\nDel_RegNum=0\n" + rule, "[Del_Registry]\nDel_RegNum=-1\n" + rule, rule):
            self.run_rules(ini)
        missing = self.s.run(self.s.exe(RUNNER), ["clean", self.s.win_path(self.dir / "absent.dat")], timeout=60)
        self.assertEqual(missing.returncode, 0, missing.stderr)
        self.assertEqual(sorted(self.export() ^ before), [])

    def test_real_registry_and_profile_behave_as_the_unit_test_fakes(self):
        subkey = "%s\\selfcheck-%s" % (BASE, self.tag)
        result = self.s.run(self.s.exe(RUNNER), ["selfcheck", subkey], timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        facts = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
        expected = {
            # an empty path gives back the key passed in, roots included; paths as Wine reads them
            "open_empty_same_key": "1",
            "open_empty_root_same_key": "1",
            "predefined_values_match": "1",
            "open_leading_backslash": "0",
            "open_other_case_and_trailing_backslash": "1",
            # Wine's order, and subkeys moving down one index after a deletion
            "enum_order": "[k,_x,a,a-b,a0,A1,a_,a`,aB,alpha,AZ,b,Zeta,~t",
            "delete_a0": "1",
            "enum_after_delete": "[k,_x,a,a-b,A1,a_,a`,aB,alpha,AZ,b,Zeta,~t",
            "index5_after_delete": "a_",
            # names in another case (regclean_selfcheck's kFoldPairs): A-Z and the accented letters
            # of code page 1252 fold, the multiplication and division signs do not; subkeys in the
            # order of their names lowered in UTF-16 (0x9a is U+0161, 0x80 U+20AC)
            **{"fold_key_%d" % n: same for n, same in enumerate("11110")},
            **{"fold_value_%d" % n: same for n, same in enumerate("11110")},
            "fold_enum_order": "z,\\xb5,\\xc1,\\xe9,\\xff,\\x9a,\\x80",
            # deleting keys
            "delete_key_with_subkeys": "0",
            "key_with_subkeys_still_there": "1",
            "delete_empty_path": "1",
            "deleted_self_gone": "1",
            "enum_on_deleted_key": "0",
            "delete_missing_key": "0",
            "create_256_char_name": "1",
            "enum_256_char_name": "0",
            # reading values into 256 bytes
            "query_sz255": "ok:256",
            "query_sz256": "fail",
            "query_bin256": "ok:256",
            "query_bin257": "fail",
            "query_nozero": "ok:3",
            "query_unnamed": "ok:8",
            "query_NOZERO": "ok:3",
            "query_missing": "fail",
            "delete_value_unnamed": "1",
            "delete_value_unnamed_again": "0",
            "delete_value_other_case": "1",
            # the profile reader
            "profile_long_256": "255",
            "profile_long_512": "300",
            "profile_section_other_case": "zzz",
            "profile_quoted": "q v",
            "profile_missing_key": "dflt",
            "profile_missing_long_default": "255",
            "profile_missing_file": "dflt",
            "profile_file_bytes": "382",
            "profile_missing_file_bytes": "0",
            "profile_int_neg": "-1",
            "profile_int_hex": "16",
            "profile_int_lead": "12",
            "profile_int_empty": "77",
            "profile_int_word": "0",
            "profile_int_nope": "77",
            # the profile's section and key names fold A-Z alone: "1" found, "0" the default
            **{"profile_fold_section_%d" % n: found for n, found in enumerate("10000")},
            **{"profile_fold_key_%d" % n: found for n, found in enumerate("10000")},
            # the window finder's titles (FindWindowA)
            **{"window_fold_%d" % n: found for n, found in enumerate("11110")},
        }
        self.assertEqual(facts, expected)
        self.assertIsNone(self.s.reg_query("HKEY_CURRENT_USER\\" + subkey), "the self-check tidies up")


if __name__ == "__main__":
    unittest.main()
