"""lumbrix-check against the real thing.

- The portable profile reader that lumbrix-check uses where Lumbrix does not run reads a table of
  tricky files exactly as Wine's GetPrivateProfileStringA / GetPrivateProfileIntA do (profile_diff.exe
  asks both, query by query, in the same process).
- lumbrix-check.exe under Wine (the platform's reader) and the Linux build (the portable reader) say
  the same thing about the same files, findings and exit status included.
- The dry run of the clean-up (--registry) lists exactly the keys and values that Lumbrix.exe then
  deletes from Wine's registry, and deletes nothing itself."""
import json
import os
import shutil
import subprocess
import unittest

from harness import session

BASE = "HKEY_CURRENT_USER\\Software\\LumbrixCheckE2E"

LONG = b"v" * 600


def S(section, key, default=b"", size=256):
    return (b"S", section, key, default, str(size).encode())


def I(section, key, default=-7):
    return (b"I", section, key, str(default).encode())


# (what the file shows, its bytes, the reads asked of it)
PROFILE_CASES = [
    ("duplicate sections and keys, case of names",
     b"[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\nj=4\r\n[A]\r\nj=5\r\n",
     [S(b"A", b"k"), S(b"a", b"K"), S(b"A", b"j", b"def"), S(b"B", b"k", b"def")]),
    ("blanks around lines, names and values",
     b"  [ Sec ]  \r\n key  =  value  with  blanks  \r\n[Sec2]\n\tk\t=\tv\t\n[Sec3]\r\nk=\r\n",
     [S(b"Sec", b"key", b"d"), S(b" Sec ", b"key", b"d"), S(b"Sec2", b"k"), S(b"Sec2", b" k "),
      S(b"Sec3", b"k", b"d"), I(b"Sec3", b"k", 9)]),
    ("quotes",
     b"[Q]\r\na=\"quoted\"\r\nb='single'\r\nc=\"mismatch'\r\nd=\"\"\r\ne=\"\r\nf=\"abcdef\"\r\ng= \" inner \" \r\n",
     [S(b"Q", b"a"), S(b"Q", b"b"), S(b"Q", b"c"), S(b"Q", b"d"), S(b"Q", b"e"), S(b"Q", b"f", size=6),
      S(b"Q", b"f", size=7), S(b"Q", b"f", size=8), S(b"Q", b"f", size=9), S(b"Q", b"g"),
      S(b"Q", b"missing", b"\"dq\"  "), S(b"Q", b"d", size=1)]),
    ("long values cut to the buffer",
     b"[L]\r\nlong=" + LONG + b"\r\nquoted=\"" + LONG + b"\"\r\n",
     [S(b"L", b"long", size=256), S(b"L", b"long", size=512), S(b"L", b"quoted", size=256),
      S(b"L", b"quoted", size=601), S(b"L", b"quoted", size=602), S(b"L", b"quoted", size=603)]),
    ("CR/LF mixes",
     b"[S]\ra=1\rb=2\n[T]\r\r\nc=3\n\n\rd=4\r\n\r\n[U]\n\re=5",
     [S(b"S", b"a"), S(b"S", b"b", b"none"), S(b"T", b"c"), S(b"T", b"d"), S(b"U", b"e")]),
    ("code page 932 text",
     # A group and item names in Shift-JIS; 0x95 0x5C (a kanji whose second byte is a backslash)
     # and 0x81 0x40 (the full-width blank) in values.
     b"[\x83\x4f\x83\x8b\x81\x5b\x83\x76]\r\n\x96\xbc\x91\x4f=\x95\x5c\x8e\xa6\x81\x40\r\n"
     b"[FoldItem]\r\n0=C:\\\x83\x76\x83\x8d\\a.exe,\x95\x5c\x81\x40\r\n",
     [S(b"\x83\x4f\x83\x8b\x81\x5b\x83\x76", b"\x96\xbc\x91\x4f"), S(b"FoldItem", b"0", size=512),
      S(b"FoldItem", b"0", size=8)]),
    ("integers",
     b"[N]\r\na=12abc\r\nb=abc\r\nc=-1\r\nd= 0x1F\r\ne=0X1F\r\nf=0b101\r\ng=0o17\r\nh=+7\r\ni=\"42\"\r\n"
     b"j=4294967297\r\nk=99999999999\r\nl=\r\nm=- 5\r\nn=0x\r\no=2147483648\r\np=" + b"1" * 40 + b"\r\n",
     [I(b"N", k) for k in (b"a", b"b", b"c", b"d", b"e", b"f", b"g", b"h", b"i", b"j", b"k", b"l", b"m",
                           b"n", b"o", b"p", b"missing")]),
    ("other blanks: no-break space, unit separator, ^Z",
     b"[S]\r\nk\xa0=\xa0v\xa0\r\nj\x1f=\x1fw\x1f\r\nz=\x1az\x1a\r\n",
     [S(b"S", b"k"), S(b"S", b"k\xa0"), S(b"S", b"j"), S(b"S", b"j\x1f"), S(b"S", b"z")]),
    ("keys before any section, comment lines, lines without '='",
     b"orphan=1\r\n[S]\r\n;c=2\r\nnoequals\r\nx==y\r\n=empty\r\n",
     [S(b"S", b"orphan", b"d"), S(b"", b"orphan", b"d"), S(b"S", b";c"), S(b"S", b"noequals", b"d"),
      S(b"S", b"x")]),
    ("section header variants",
     b"[A] trailing\r\nk=1\r\n[B]x]\r\nk=2\r\n[C\r\nk=3\r\n[]\r\nk=4\r\n",
     [S(b"A", b"k"), S(b"B]x", b"k"), S(b"B", b"k", b"d"), S(b"B]x", b"[C"), S(b"", b"k", b"d")]),
    ("a zero byte inside a name or a value",
     b"[S]\r\nk=ab\x00cd\r\nn\x00x=1\r\n",
     [S(b"S", b"k"), S(b"S", b"n")]),
    ("case of names beyond A-Z: the accented letters of code page 1252",
     # \xc9/\xe9 E acute, \x8a/\x9a S caron, \x8c/\x9c OE, \x8e/\x9e Z caron, \x9f/\xff Y diaeresis;
     # \xd7 and \xf7 (multiplication and division signs) and \xdf (sharp s) are no pair.
     b"[CAF\xc9]\r\nN\xc9=1\r\n\x8a\x8c\x8e\x9f=2\r\n\xd7=3\r\n\xdf=4\r\n[caf\xe9]\r\nlater=5\r\n",
     [S(b"caf\xe9", b"n\xe9"), S(b"Caf\xc9", b"\x9a\x9c\x9e\xff"), S(b"CAF\xc9", b"\xf7", b"d"),
      S(b"CAF\xc9", b"\xd7"), S(b"caf\xc9", b"\xdf"), S(b"CAF\xc9", b"later", b"d")]),
    ("UTF-8 byte-order mark before ASCII text",
     b"\xef\xbb\xbf[S]\r\nk=v\r\n",
     [S(b"S", b"k", b"d")]),
]


def write_queries(path, queries):
    path.write_bytes(b"".join(b"\t".join(q) + b"\r\n" for q in queries))


class LumbrixCheckTest(unittest.TestCase):
    counter = 0

    @classmethod
    def setUpClass(cls):
        cls.s = session()
        cls.native = cls.s.repo / "dist" / "native" / "lumbrix-check"

    def setUp(self):
        LumbrixCheckTest.counter += 1
        self.dir = self.s.temp_dir()
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.key = "%s\\%d-%d" % (BASE, os.getpid(), LumbrixCheckTest.counter)
        self.addCleanup(self.s.reg_delete_key, self.key)

    @classmethod
    def tearDownClass(cls):
        cls.s.reg_delete_key(BASE)

    # ---- helpers ----------------------------------------------------------

    def check_exe(self, path, *options):
        result = self.s.run_console_tool(self.s.exe("lumbrix-check.exe"), list(options) + [self.s.win_path(path)],
                                         timeout=60)
        return result

    def check_native(self, path, *options):
        self.assertTrue(self.native.is_file(), "build the native tools first: make native")
        return subprocess.run([str(self.native)] + list(options) + [str(path)], capture_output=True,
                              timeout=60, stdin=subprocess.DEVNULL)

    # ---- the portable reader reads as the platform does --------------------

    def test_portable_reader_reads_tricky_files_as_wines_profile_functions_do(self):
        for n, (what, content, queries) in enumerate(PROFILE_CASES):
            with self.subTest(what):
                ini = self.dir / ("case%d.dat" % n)
                ini.write_bytes(content)
                query_file = self.dir / ("case%d.q" % n)
                write_queries(query_file, queries)
                result = self.s.run(self.s.exe("profile_diff.exe"),
                                    [self.s.win_path(ini), self.s.win_path(query_file)], timeout=60)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), len(queries), result.stderr)
                differences = [(q, line) for q, line in zip(queries, lines) if not line.startswith("=")]
                self.assertEqual(differences, [], "platform vs portable (hex)")
                self.assertEqual(result.returncode, 0)

    # ---- the two builds agree -------------------------------------------------

    def test_windows_and_linux_builds_say_the_same_about_a_file(self):
        files = {
            "sample.dat": (self.s.repo / "samples" / "Lumbrix.dat").read_bytes(),
            "faulty.dat": FAULTY,
            "quoted.dat": b"[Program Group]\r\nFoldName = \"My Group\" \r\n[FoldItem]\r\nNumOfFoldItem='1'\r\n"
                          b"0=\"C:\\a.exe\",'A'\r\n",
            # Shift-JIS names: bytes from 0x80 up travel through the JSON as \u00XX.
            "cp932.dat": b"[Program Group]\r\nFoldName=\x83\x4f\x83\x8b\x81\x5b\x83\x76\r\n[FoldItem]\r\n"
                         b"NumOfFoldItem=1\r\n0=C:\\\x95\x5c\\a.exe,\x95\x5c\r\n",
            # Lumbrix's most rules: the first 50 listed, the others counted.
            "many.dat": b"[Del_Registry]\r\nDel_RegNum=1000\r\n" + b"".join(
                b"[Del_Registry_%d]\r\nDel_RootKey=HKEY_USERS\r\nDel_StartKey=S%d\r\nDel_CheckParentKey=P\r\n"
                b"Del_DoubleCheck=0\r\nDel_Type=3\r\n" % (n, n) for n in range(1000)),
        }
        reports = {}
        for name, content in files.items():
            for options in (["--json"], ["--json", "--code-page", "932"]):
                with self.subTest(name, options=options):
                    path = self.dir / name
                    path.write_bytes(content)
                    windows = self.check_exe(path, *options)
                    linux = self.check_native(path, *options)
                    self.assertEqual(windows.returncode, linux.returncode)
                    a, b = json.loads(windows.stdout), json.loads(linux.stdout.decode("utf-8"))
                    del a["file"], b["file"]
                    self.assertEqual(a, b)
                    reports[name, len(options)] = a
        # 0x81 0x5B is one character in code page 932, a byte and a '[' in a single-byte page.
        self.assertEqual(reports["cp932.dat", 3]["dde_commands"][0],
                         "[CreateGroup(%s,1)]" % b"\x83\x4f\x83\x8b\x81\x5b\x83\x76".decode("latin-1"))
        self.assertEqual(reports["cp932.dat", 1]["dde_commands"], ["[ExitProgman(1)]"])
        many = reports["many.dat", 1]
        self.assertEqual(([rule["number"] for rule in many["rules"]], many["unlisted_rules"]), (list(range(50)), 950))
        self.assertEqual(many["rules"][49]["deletes"], [{"kind": "key", "key": "HKEY_USERS\\S49\\P"}])
        text = self.check_exe(self.dir / "many.dat").stdout.splitlines()
        self.assertEqual(len([line for line in text if line.startswith("  Clean-up rule ")]), 50)
        self.assertIn("  and 950 more clean-up rules, not listed", text)

    # ---- what a faulty file gets ------------------------------------------------

    def test_faulty_file_gets_compiler_style_findings_and_status_2(self):
        path = self.dir / "Lumbrix.dat"
        path.write_bytes(FAULTY)
        result = self.check_exe(path)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        shown = self.s.win_path(path)
        findings = [line.replace(shown, "Lumbrix.dat") for line in result.stdout.splitlines()
                    if line.startswith(shown)]
        self.assertEqual(findings, FAULTY_FINDINGS)
        self.assertEqual(result.stderr, "")

    def test_sample_file_is_clean_and_says_what_it_will_do(self):
        result = self.check_exe(self.s.repo / "samples" / "Lumbrix.dat")
        self.assertEqual(result.returncode, 0, result.stdout)
        out = result.stdout.replace("\r\n", "\n")
        self.assertIn("    [CreateGroup(Lumbrix Demo,1)]\n"
                      "    [AddItem(C:\\windows\\notepad.exe,Notepad)]\n"
                      "    [AddItem(C:\\windows\\regedit.exe,Registry Editor)]\n"
                      "    [ExitProgman(1)]\n", out)
        self.assertIn("the group's window, titled \"Lumbrix Demo\", is closed", out)

    def test_usage_help_version_and_unreadable_files(self):
        exe = self.s.exe("lumbrix-check.exe")
        cases = [
            ([], 2, "", "give the path of a Lumbrix.dat"),
            (["--frobnicate", "x.dat"], 2, "", "unknown option '--frobnicate'"),
            (["--code-page", "950", "x.dat"], 2, "", "give 932 or a single-byte page"),
            ([self.s.win_path(self.dir / "absent.dat")], 2, "", "cannot open the file"),
        ]
        for args, code, out, err in cases:
            with self.subTest(args=args):
                result = self.s.run(exe, args, timeout=60)
                self.assertEqual((result.returncode, result.stdout), (code, out))
                self.assertIn(err, result.stderr)
        result = self.s.run(exe, ["--help"], timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertTrue(result.stdout.startswith("Usage: lumbrix-check"))
        result = self.s.run(exe, ["--version"], timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertRegex(result.stdout, r"^lumbrix-check [0-9]+(\.[0-9]+)+\r?\n$")

    # ---- the packagers' mistakes, each at its line -------------------------------------

    def test_each_mistake_is_reported_at_its_line_with_its_code_by_both_builds(self):
        for what, content, expected in MISTAKES:
            with self.subTest(what):
                path = self.dir / "Lumbrix.dat"
                path.write_bytes(content.replace(b"\n", b"\r\n"))
                windows = self.check_exe(path, "--json")
                linux = self.check_native(path, "--json")
                a, b = json.loads(windows.stdout), json.loads(linux.stdout.decode("utf-8"))
                found = [(f["line"], f["severity"], f["code"]) for f in a["findings"]]
                self.assertEqual(found, expected)
                self.assertEqual(windows.returncode, 2 if any(f[1] == "error" for f in expected) else 1)
                del a["file"], b["file"]
                self.assertEqual(a, b)

    def test_lumbrix_does_what_the_findings_say(self):
        # A key given twice: Lumbrix reads the first (Del_Type=3 deletes the key Twice; the second, 2,
        # would delete its sub key, which is not there). A walk with no check item and no check value
        # deletes each subkey whose unnamed value is an empty text, and keeps one without one.
        k = self.key
        rel = k.split("\\", 1)[1]
        self.s.reg_add(k + "\\Twice", "v", "REG_SZ", "1")
        self.s.reg_add(k + "\\Walk\\Empty", "", "REG_SZ", "")
        self.s.reg_add(k + "\\Walk\\Unnamed", "", "REG_SZ", "x")
        self.s.reg_add(k + "\\Walk\\None", "Other", "REG_SZ", "")
        text = ("[Del_Registry]\nDel_RegNum=2\n"
                "[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\nDel_CheckParentKey=Twice\n"
                "Del_DoubleCheck=0\nDel_Type=3\nDel_Type=2\nDel_CheckSubKey=Sub\n"
                "[Del_Registry_1]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=%(k)s\\Walk\nDel_Type=3\n" % {"k": rel})
        folder = self.dir / "app"
        folder.mkdir()
        dat = folder / "Lumbrix.dat"
        dat.write_bytes(text.replace("\n", "\r\n").encode("ascii"))
        result = self.check_exe(dat, "--json")
        report = json.loads(result.stdout)
        self.assertEqual([(f["line"], f["severity"], f["code"]) for f in report["findings"]],
                         [(9, "error", "duplicate-key"), (11, "error", "walk-without-check")])
        self.assertIn("Lumbrix reads the first, \"3\" on line 8", report["findings"][0]["text"])
        self.assertEqual(result.returncode, 2)
        # The rules as a pipeline reads them: what each deletes is what Lumbrix deletes below.
        walk = k + "\\Walk\\<each subkey>"
        rules = [{key: rule[key] for key in ("number", "line", "type", "type_name", "root_key", "key_path",
                                             "parent_key", "walks", "checked", "check_item", "check_value",
                                             "acts_on", "deletes", "deletes_unlisted")}
                 for rule in report["rules"]]
        self.assertEqual(rules, [
            {"number": 0, "line": 3, "type": 3, "type_name": "parent_key", "root_key": "HKEY_CURRENT_USER",
             "key_path": k, "parent_key": "Twice", "walks": False, "checked": False, "check_item": None,
             "check_value": None, "acts_on": k + "\\Twice", "deletes": [{"kind": "key", "key": k + "\\Twice"}],
             "deletes_unlisted": 0},
            {"number": 1, "line": 11, "type": 3, "type_name": "parent_key", "root_key": "HKEY_CURRENT_USER",
             "key_path": k + "\\Walk", "parent_key": None, "walks": True, "checked": True, "check_item": "",
             "check_value": "", "acts_on": walk, "deletes": [{"kind": "key", "key": walk}], "deletes_unlisted": 0}])
        self.assertEqual([rule["text"].split(":")[0] for rule in report["rules"]],
                         ["rule 0 (line 3)", "rule 1 (line 11)"])
        self.assertEqual(report["unlisted_rules"], 0)
        shutil.copy(self.s.exe("Lumbrix.exe"), folder / "Lumbrix.exe")
        self.assertEqual(self.s.run(folder / "Lumbrix.exe", cwd=folder, timeout=60).returncode, 0)
        self.assertIsNone(self.s.reg_query(k + "\\Twice"))
        self.assertEqual(sorted(self.s.reg_query(k + "\\Walk").subkeys), ["None", "Unnamed"])

    def test_the_shipped_templates_pass_the_gate_with_their_accepted_findings(self):
        # The NSIS sample's one file, and the MSI sample's two (its group run and its clean-up run).
        templates = (("installer/Lumbrix.dat", ["item-list-ends", "redirected-32-bit"]),
                     ("installer-msi/Lumbrix-group.dat", ["item-list-ends"]),
                     ("installer-msi/Lumbrix-cleanup.dat", ["redirected-32-bit"]))
        for template, accepted in templates:
            with self.subTest(template):
                path = self.s.repo / "samples" / template
                result = self.check_exe(path, "--json")
                self.assertEqual(result.returncode, 0, result.stdout)
                report = json.loads(result.stdout)
                self.assertEqual([(f["code"], f["accepted"] == f["line"] - 1) for f in report["findings"]],
                                 [(code, True) for code in accepted])
                text = self.check_exe(path)
                self.assertEqual(text.returncode, 0)
                self.assertEqual(len([line for line in text.stdout.splitlines() if ": accepted warning: " in line]),
                                 len(accepted))

    def test_json_says_why_a_file_was_not_read(self):
        large = self.dir / "large.dat"
        large.write_bytes(b"[S]\r\n" + b"k=v\r\n" * (4 * 1024 * 1024 // 5))
        folder = self.dir / "Folder.dat"
        folder.mkdir()
        for path, state, reason in ((large, "too_large", "larger than 4194304 bytes"),
                                    (folder, "cannot_read", "is a folder, not a file"),
                                    (self.dir / "absent.dat", "cannot_read", "cannot open the file")):
            with self.subTest(state=state, path=path.name):
                result = self.check_exe(path, "--json")
                self.assertEqual(result.returncode, 2)
                report = json.loads(result.stdout)
                self.assertEqual(report["read"]["state"], state)
                self.assertIn(reason, report["read"]["reason"])
                self.assertEqual((report["exit_status"], report["findings"]), (2, []))

    # ---- the file is read once, at its full path -------------------------------------

    def test_a_folder_and_a_path_that_does_not_fit_are_refused_not_read_elsewhere(self):
        folder = self.dir / "Folder.dat"
        folder.mkdir()
        result = self.check_exe(folder)
        self.assertEqual((result.returncode, result.stdout), (2, ""))
        self.assertIn("is a folder, not a file", result.stderr)

        # A short relative name whose full path (the current folder's and its own) is MAX_PATH
        # characters or more: the platform's profile functions, given such a name, look for it in
        # the Windows folder, where another Lumbrix.dat may stand. It is refused instead.
        deep = self.dir
        while len(self.s.c_path(deep)) < 252:
            deep = deep / ("d" * min(40, 252 - len(self.s.c_path(deep)) - 1))
        deep.mkdir(parents=True)
        (deep / "Lumbrix.dat").write_bytes(b"[Program Group]\r\nFoldName=Here\r\n[FoldItem]\r\nNumOfFoldItem=-1\r\n")
        elsewhere = self.s.drive_c / "windows" / "Lumbrix.dat"
        self.assertFalse(elsewhere.exists())
        elsewhere.write_bytes(b"[Program Group]\r\nFoldName=Elsewhere\r\n[FoldItem]\r\nNumOfFoldItem=-1\r\n")
        self.addCleanup(elsewhere.unlink)
        for name in ("Lumbrix.dat", "x\\..\\Lumbrix.dat"):
            with self.subTest(name=name):
                result = self.s.run(self.s.exe("lumbrix-check.exe"), [name], cwd=deep, timeout=60)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertIn("characters long or longer (MAX_PATH): such a path is not read", result.stderr)
        # The same file by a path that fits is read, and is the one meant.
        os.symlink(deep / "Lumbrix.dat", self.dir / "short.dat")
        result = self.s.run(self.s.exe("lumbrix-check.exe"), [self.s.c_path(self.dir) + "\\short.dat"], timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("[CreateGroup(Here,1)]", result.stdout)

    # ---- the dry run lists what Lumbrix deletes ------------------------------------

    def snapshot(self, key):
        """{key: set of value names} for `key` and everything below it."""
        tree = {}
        pending = [key]
        while pending:
            current = pending.pop()
            found = self.s.reg_query(current)
            if found is None:
                continue
            tree[current] = set(found.values)
            pending.extend(current + "\\" + sub for sub in found.subkeys)
        return tree

    def test_dry_run_lists_exactly_what_lumbrix_then_deletes(self):
        k = self.key
        rel = k.split("\\", 1)[1]
        for sub in ("Walk\\A", "Walk\\B", "Walk\\C", "Walk\\D"):
            self.s.reg_add(k + "\\" + sub, "Owner", "REG_SZ", "Acme" if sub != "Walk\\C" else "Other")
        self.s.reg_add(k + "\\Walk\\D\\Child", "x", "REG_SZ", "1")  # D goes only after Child
        self.s.reg_add(k + "\\Named", "Version", "REG_SZ", "1.0")
        for name in ("TempPath", "LastRun", "Keep"):
            self.s.reg_add(k + "\\Named", name, "REG_SZ", name)
        self.s.reg_add(k + "\\Named", "", "REG_SZ", "unnamed")
        self.s.reg_add(k + "\\Plain\\Sub", "v", "REG_SZ", "1")
        self.s.reg_add(k + "\\Plain\\Keep", "v", "REG_SZ", "1")
        config = CLEANUP % {"start": rel}
        folder = self.dir / "app"
        folder.mkdir()
        (folder / "Lumbrix.dat").write_bytes(config.replace("\n", "\r\n").encode("cp1252"))

        before = self.snapshot(k)
        result = self.check_exe(folder / "Lumbrix.dat", "--registry", "--json")
        self.assertEqual(result.returncode, 1, result.stdout)  # the missing Del_Item2 is a warning
        report = json.loads(result.stdout)
        self.assertEqual(self.snapshot(k), before, "the dry run deletes nothing")
        planned_keys = {d["key"] for d in report["dry_run"] if d["kind"] == "key"}
        planned_values = {(d["key"], d["value"]) for d in report["dry_run"] if d["kind"] == "value"}
        self.assertFalse(report["dry_run_totals"]["bound_reached"])

        shutil.copy(self.s.exe("Lumbrix.exe"), folder / "Lumbrix.exe")
        run = self.s.run(folder / "Lumbrix.exe", cwd=folder, timeout=60)
        self.assertEqual(run.returncode, 0)
        after = self.snapshot(k)
        gone_keys = set(before) - set(after)
        gone_values = {(key, name) for key, names in before.items() if key in after
                       for name in names - after[key]}
        self.assertEqual(planned_keys, gone_keys)
        self.assertEqual(planned_values, gone_values)
        # Rule 6 checks the value rule 5 deleted: Named stays. Rules 7 and 8 name one key, with an
        # empty component and a trailing backslash: it goes once, then Plain, which has no subkey left.
        self.assertEqual(gone_keys, {k + "\\Walk\\A", k + "\\Walk\\B", k + "\\Walk\\D\\Child", k + "\\Walk\\D",
                                     k + "\\Plain\\Sub", k + "\\Plain\\Keep", k + "\\Plain"})
        self.assertEqual(gone_values, {(k + "\\Named", "TempPath"), (k + "\\Named", "LastRun"),
                                       (k + "\\Named", ""), (k + "\\Named", "Version")})
        self.assertEqual(len(report["dry_run"]), len(planned_keys) + len(planned_values), "each listed once")


    def test_a_hostile_cleanup_ends_at_its_bound_where_the_checker_said(self):
        # 200 subkeys that all pass the check, each holding the value that the rule names first
        # of its 1,000: 2,003 calls a subkey, so the bound of 300,000 calls (the count's read, the
        # rule's nine, the start key and the walk's end make 12) ends the run in the 150th subkey,
        # after its value went. Without the bound the run takes minutes; a file of a thousand
        # such rules, a day.
        k = self.key
        rel = k.split("\\", 1)[1]
        names = ["Sub%03d" % i for i in range(200)]
        lines = ["REGEDIT4", ""]
        for name in names:
            lines += ["[%s\\Walk\\%s]" % (k, name), '"Marker"="yes"', '"V"="x"', ""]
        reg_file = self.dir / "walk.reg"
        reg_file.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))
        imported = self.s.run("reg", ["import", self.s.win_path(reg_file)], timeout=120)
        self.assertEqual(imported.returncode, 0, imported.stderr)
        folder = self.dir / "app"
        folder.mkdir()
        config = ("[Del_Registry]\r\nDel_RegNum=1\r\n[Del_Registry_0]\r\nDel_RootKey=HKEY_CURRENT_USER\r\n"
                  "Del_StartKey=%s\\Walk\r\nDel_CheckItem=Marker\r\nDel_CheckValue=yes\r\nDel_Type=1\r\n"
                  "Del_ItemNum=1000\r\nDel_Item0=V\r\n" % rel)
        (folder / "Lumbrix.dat").write_bytes(config.encode("ascii"))
        gone = {(k + "\\Walk\\" + name, "V") for name in names[:150]}

        # The most work, from the file alone: a warning that 150 subkeys reach the bound.
        result = self.check_exe(folder / "Lumbrix.dat", "--json")
        report = json.loads(result.stdout)
        self.assertEqual(report["cleanup_work"], {"bound": 300000, "fixed_calls": 12, "calls_per_subkey": 2003,
                                                  "walking_rules": 1, "subkeys_to_bound": 150})
        self.assertIn("when the keys walked hold 150 subkeys each", " ".join(f["text"] for f in report["findings"]))

        # On this registry: the dry run ends at the bound, and says so on the rule's line.
        result = self.s.run(self.s.exe("lumbrix-check.exe"),
                            ["--registry", "--json", self.s.win_path(folder / "Lumbrix.dat")], timeout=240)
        report = json.loads(result.stdout)
        self.assertTrue(report["dry_run_totals"]["bound_reached"])
        self.assertEqual(report["dry_run_totals"]["calls"], 300000)
        self.assertEqual({(d["key"], d["value"]) for d in report["dry_run"]}, gone)
        bound = [f for f in report["findings"] if f["text"].startswith("on this registry the clean-up reaches")]
        self.assertEqual([f["line"] for f in bound], [3])

        # Lumbrix itself: ends (well within the test's wait) with status 0, having deleted just that.
        shutil.copy(self.s.exe("Lumbrix.exe"), folder / "Lumbrix.exe")
        run = self.s.run(folder / "Lumbrix.exe", cwd=folder, timeout=240)
        self.assertEqual(run.returncode, 0)
        after = self.snapshot(k + "\\Walk")
        self.assertEqual(len(after), 201, "no key is deleted")
        left = {(key, "V") for key, values in after.items() if "V" in values}
        self.assertEqual({(k + "\\Walk\\" + name, "V") for name in names} - left, gone)

# A file with one of each fault the checker reports; FAULTY_FINDINGS is what it says.
FAULTY = (
    b"[Program Group]\r\n"
    b"FoldName=Tools\r\n"
    b"[FoldItem]\r\n"
    b"DisplayFolder=1\r\n"
    b"NumOfFoldItem=4\r\n"
    b"0=C:\\a.exe,A\r\n"
    b"1=C:\\[b].exe,B\r\n"
    b"2=C:\\" + b"c" * 240 + b".exe,C\r\n"
    b"4=C:\\e.exe,E\r\n"
    b"[Del_Registry]\r\n"
    b"Del_RegNum=2\r\n"
    b"[Del_Registry_0]\r\n"
    b"Del_RootKey=hkey_current_user\r\n"
    b"Del_StartKey=Software\\Acme\r\n"
    b"Del_CheckItem=Owner\r\n"
    b"Del_CheckValue=Acme\r\n"
    b"Del_Type=4\r\n"
    b"[Del_Registry_2]\r\n"
    b"Del_RootKey=HKEY_CURRENT_USER\r\n"
)
FAULTY_FINDINGS = [
    "Lumbrix.dat:5: warning: the item list ends at item 3 (missing or NULL): 1 of the 4 items NumOfFoldItem "
    "declares are not made [item-list-ends]",
    "Lumbrix.dat:7: error: the AddItem command of item 1 is not sent: it holds '[' or ']', which would end the "
    "command early [item-not-sent]",
    "Lumbrix.dat:8: error: the AddItem command of item 2 is not sent: it would be 260 characters long, more than "
    "the 255 a command can hold [item-not-sent]",
    "Lumbrix.dat:9: warning: item 4 is never read: NumOfFoldItem is 4, so the items are 0 to 3 [item-never-read]",
    "Lumbrix.dat:11: warning: rule 1 has no section Del_Registry_1: each walks every subkey of HKEY_LOCAL_MACHINE "
    "and deletes nothing [rule-without-section]",
    "Lumbrix.dat:13: warning: Del_RootKey \"hkey_current_user\" is not a root key name (they are compared "
    "exactly, upper case): rule 0 runs under HKEY_LOCAL_MACHINE [root-not-exact]",
    "Lumbrix.dat:17: warning: rule 0 deletes nothing: Del_Type 4 is none of 1, 2, 3 [deletes-nothing]",
    "Lumbrix.dat:18: warning: rule 2 is never run: Del_RegNum is 2 [rule-never-run]",
]

# The packagers' mistakes: (what, the file, the findings as (line, severity, code)).
MISTAKES = [
    ("a misspelt section", b"[Program Grup]\nFoldName=Acme\n", [(1, "error", "unknown-section")]),
    ("a misspelt key", b"[Program Group]\nFoldNme=Acme\n", [(2, "error", "unknown-key")]),
    ("a misspelt rule key",
     b"[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\n"
     b"Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Typ=3\n",
     [(3, "warning", "deletes-nothing"), (8, "error", "unknown-key")]),
    ("NumOfFoldItem=abc", b"[Program Group]\nFoldName=Acme\n[FoldItem]\nNumOfFoldItem=abc\n0=C:\\a.exe,A\n",
     [(4, "error", "not-a-number"), (5, "warning", "item-never-read")]),
    ("an item with arguments",
     b"[Program Group]\nFoldName=Acme\n[FoldItem]\nNumOfFoldItem=1\n0=C:\\Acme\\help.exe /x,Help\n",
     [(5, "error", "item-arguments")]),
    ("a parenthesis in the item's unquoted path",
     b"[Program Group]\nFoldName=Acme\n[FoldItem]\nNumOfFoldItem=1\n0=C:\\Program Files (x86)\\Acme\\a.exe,A\n",
     [(5, "error", "item-parenthesis")]),
    ("a comma in the item's path",
     b"[Program Group]\nFoldName=Acme\n[FoldItem]\nNumOfFoldItem=1\n1=x\n0=C:\\Acme\\a,b.exe,Name\n",
     [(5, "warning", "item-never-read"), (6, "error", "item-comma")]),
    ("a key given twice",
     b"[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\n"
     b"Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\nDel_Type=2\n",
     [(9, "error", "duplicate-key")]),
    ("a section header without ']'",
     b"[Del_Registry]\nDel_RegNum=2\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\n"
     b"Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\n[Del_Registry_1\nDel_Type=3\n",
     [(2, "warning", "rule-without-section"), (9, "error", "header-without-bracket"),
      (10, "warning", "duplicate-key")]),
    ("a walk with no check item and no check value",
     b"[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_Type=3\n",
     [(3, "error", "walk-without-check")]),
    ("a wrong root name",
     b"[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_Current_User\nDel_StartKey=S\n"
     b"Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\n",
     [(4, "error", "root-not-exact")]),
    ("an acceptance that accepts nothing",
     b"[Program Group]\n; lumbrix-check: accept item-comma\nFoldName=NULL\n", [(2, "warning", "accept-unused")]),
]

# Five rules over the test's key: an unchecked sub-key deletion that leaves Walk\D without
# subkeys, so that the next rule, a walk with a check deleting subkeys, deletes D too; a named
# parent with a check deleting listed values (one of them missing, one the unnamed value),
# another unchecked sub-key deletion, and a check that fails.
CLEANUP = """[Del_Registry]
Del_RegNum=10
[Del_Registry_0]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s\\Walk
Del_CheckParentKey=D
Del_CheckSubKey=Child
Del_DoubleCheck=0
Del_Type=2
[Del_Registry_1]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s\\Walk
Del_CheckItem=Owner
Del_CheckValue=Acme
Del_Type=3
[Del_Registry_2]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Named
Del_CheckItem=Version
Del_CheckValue=1.0
Del_Type=1
Del_ItemNum=4
Del_Item0=TempPath
Del_Item1=LastRun
Del_Item3=Absent
[Del_Registry_3]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Plain
Del_CheckSubKey=Sub
Del_DoubleCheck=0
Del_Type=2
[Del_Registry_4]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Named
Del_CheckItem=Version
Del_CheckValue=2.0
Del_Type=3
[Del_Registry_5]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Named
Del_DoubleCheck=0
Del_ItemNum=1
Del_Item0=Version
[Del_Registry_6]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Named
Del_CheckItem=Version
Del_CheckValue=1.0
Del_Type=3
[Del_Registry_7]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Plain\\\\Keep
Del_DoubleCheck=0
Del_Type=3
[Del_Registry_8]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=plain\\keep\\
Del_DoubleCheck=0
Del_Type=3
[Del_Registry_9]
Del_RootKey=HKEY_CURRENT_USER
Del_StartKey=%(start)s
Del_CheckParentKey=Plain
Del_DoubleCheck=0
Del_Type=3
"""

if __name__ == "__main__":
    unittest.main()
