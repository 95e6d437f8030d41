"""Orvanta's outcome as the reading program finds it: the registry values (type, content,
"Running" 0 from the main window's creation until the results are in, and written last),
the result file's bytes, the outputs that must not happen, and the verdicts of the
simulated driver reaching both outputs unchanged."""
import unittest

from harness import session_arch
from harness.lifecycle import slower
from orvanta_e2e import (BLANK, EXECUTED, FLAG_DRIVER_ERROR, FLAG_EXECUTED, FLAG_NO_DRIVER, FLAG_SKIPPED,
                         KEY_SUFFIX, REG_BASE, TEST_MOVE, VALUE_NAMES, OrvantaTestCase, verdict_text)

SENTINEL = 0x55555555


class RegistryTest(OrvantaTestCase):
    def test_running_reads_0_from_window_creation_until_the_results_then_1_written_last(self):
        self.seed_registry(SENTINEL)
        # The driver holds the start request a while, so that the run can be watched
        # more than once however slowly the watching goes (emulated, a read takes seconds).
        self.sim.script(Verdict_101=3, DelayMs_Start=2000 * slower(session_arch()))
        proc = self.start("/A", "/TS0", "/R", self.root, self.sim.name)
        self.main_window()
        # The mark was written while the window was created, before any test.
        self.assertEqual(self.outcome_from_registry()["Running"], 0)
        snapshots = 0
        while True:
            finished = not proc.running
            running = self.s.reg_query(self.key, "Running").int32
            values = self.outcome_from_registry()  # read after "Running"
            snapshots += 1
            if running == 1:
                # Everything else was written before the mark.
                self.assertNotIn(SENTINEL, [values[n] for n in VALUE_NAMES[:6]], values)
                break
            self.assertEqual(running, 0)
            self.assertFalse(finished, "the program ended with Running still 0")
            if ("stop", TEST_MOVE) not in self.requests():
                self.assertEqual([values[n] for n in VALUE_NAMES[:6]], [SENTINEL] * 6,
                                 "a result was written before the test ended")
        self.assertGreater(snapshots, 1, "the run ended before it could be watched")
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.outcome_from_registry(), {
            "ScrollFlag": FLAG_SKIPPED, "ScrollResult": 0, "MoveFlag": FLAG_EXECUTED, "MoveResult": 3,
            "NothingFlag": FLAG_SKIPPED, "NothingResult": 0, "Running": 1})

    def test_with_the_dialog_on_nothing_is_written_until_the_user_dismisses_it(self):
        self.seed_registry(SENTINEL)
        path = self.result_file(bytes(range(100)))
        proc = self.start("/A", "/W", "/TS0", "/R", self.root, "/F", self.file_arg(path), self.sim.name)
        dialog, texts = self.result_dialog()
        self.assertEqual(texts["move_flag"], EXECUTED)
        self.assertEqual(self.outcome_from_registry(), dict(
            {n: SENTINEL for n in VALUE_NAMES[:6]}, Running=0))
        # The start mark: bytes 0..3 zero, the rest as they were.
        self.assertEqual(path.read_bytes(), bytes(4) + bytes(range(4, 100)))
        self.dismiss_result_dialog(dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.outcome_from_registry()["Running"], 1)
        self.assertEqual(self.file_values(path), (1, FLAG_SKIPPED, 0, FLAG_EXECUTED, 0, FLAG_SKIPPED, 0))

    def test_a_root_name_that_is_not_one_of_the_four_gives_no_registry_output(self):
        path = self.result_file(bytes(28))
        for root in ("hkey_current_user", "HKEY_CURRENT_USER ", "HKCU"):
            with self.subTest(root=root):
                arg = root + self.root[len("HKEY_CURRENT_USER"):]
                status = self.run_orvanta("/A", "/TS0", "/TM0", "/R", arg, "/F", self.file_arg(path), self.sim.name)
                self.assertEqual(status, 0)
                self.assertIsNone(self.s.reg_query(self.root), "a key was made for root %r" % root)
                # The file output of the same run still takes place.
                self.assertEqual(self.file_values(path), (1, 1, 0, 1, 0, 1, 0))
                path.write_bytes(bytes(28))


class ResultFileTest(OrvantaTestCase):
    def test_the_seven_values_go_over_the_start_of_an_existing_file_which_is_never_truncated(self):
        cases = {
            "100 bytes": bytes((i * 7 + 3) & 0xFF for i in range(100)),
            "empty": b"",
            "10 bytes": b"0123456789",
        }
        for name, before in cases.items():
            with self.subTest(file=name):
                path = self.result_file(before)
                self.assertEqual(self.run_orvanta("/A", "/TS0", "/TM0", "/F", self.file_arg(path), self.sim.name), 0)
                after = path.read_bytes()
                self.assertEqual(len(after), max(28, len(before)))
                self.assertEqual(after[:28], bytes.fromhex(
                    "01000000" "01000000" "00000000" "01000000" "00000000" "01000000" "00000000"))
                self.assertEqual(after[28:], before[28:])

    def test_a_missing_result_file_is_not_created_and_the_other_outputs_still_happen(self):
        path = self.dir / "missing.bin"
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/R", self.root, "/F", self.file_arg(path), self.sim.name), 0)
        self.assertFalse(path.exists())
        self.assertEqual(self.requests(), [("start", TEST_MOVE), ("stop", TEST_MOVE)])
        self.assertEqual(self.outcome_from_registry()["Running"], 1)

    def test_no_driver_writes_minus_1_flags_and_leaves_the_verdicts(self):
        path = self.result_file(bytes(28))
        self.assertEqual(self.run_orvanta("/A", "/R", self.root, "/F", self.file_arg(path)), 0)
        self.assertEqual(self.outcome_from_registry(), {
            "ScrollFlag": -1, "ScrollResult": 0, "MoveFlag": -1, "MoveResult": 0,
            "NothingFlag": -1, "NothingResult": 0, "Running": 1})
        self.assertEqual(self.s.reg_query(self.key, "ScrollFlag").data, b"\xff\xff\xff\xff")
        self.assertEqual(path.read_bytes()[:28], bytes.fromhex(
            "01000000" "ffffffff" "00000000" "ffffffff" "00000000" "ffffffff" "00000000"))
        self.assertEqual(self.requests(), [])


class VerdictTest(OrvantaTestCase):
    def test_each_verdict_reaches_dialog_registry_and_file_unchanged(self):
        # 2 and -1 are undefined verdicts: shown as such, stored as they came.
        for verdict in (0, 1, 3, 2, -1):
            with self.subTest(verdict=verdict):
                self.sim.reset()
                self.sim.script(Verdict_101=verdict)
                path = self.result_file(bytes(28))
                proc = self.start("/A", "/W", "/TS0", "/R", self.root, "/F", self.file_arg(path), self.sim.name)
                dialog, texts = self.result_dialog()
                self.assertEqual((texts["move_flag"], texts["move_result"]), (EXECUTED, verdict_text(verdict)))
                self.dismiss_result_dialog(dialog)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.outcome_from_registry()["MoveResult"], verdict)
                self.assertEqual(self.file_values(path)[4], verdict)

    def test_a_refused_start_is_stored_as_minus_2(self):
        self.sim.script(Status_Start_101=5)
        path = self.result_file(bytes(28))
        self.assertEqual(self.run_orvanta("/A", "/TS0", "/R", self.root, "/F", self.file_arg(path), self.sim.name), 0)
        self.assertEqual(self.s.reg_query(self.key, "MoveFlag").data, b"\xfe\xff\xff\xff")
        self.assertEqual(self.file_values(path)[3], FLAG_DRIVER_ERROR)
        self.assertEqual(self.requests(), [("start", TEST_MOVE)], "no stop after a refused move start")


class OversizedReplyTest(OrvantaTestCase):
    """A driver that answers a stop with a data length of nearly 4 GiB (buggy or hostile): the
    verdict in the four payload bytes still counts, nothing near that size is allocated, and the
    installer that started the automatic run gets it back finished."""

    HUGE = 0xFFFFFFF0
    PEAK_BOUND_KB = 512 * 1024  # a run needs some tens of MiB; the claim alone would be 4 GiB

    def test_a_stop_claiming_4_gib_of_data_ends_the_run_with_its_verdict_recorded(self):
        self.sim.script(DataLength_Stop=self.HUGE, Verdict_101=3, Verdict_102=1)
        path = self.result_file(bytes(28))
        proc = self.start("/A", "/TS0", "/N", "/R", self.root, "/F", self.file_arg(path), self.sim.name)
        status, peak_kb = self.wait_exit_watching_memory(proc, timeout=60)
        self.assertEqual(status, 0)
        self.assertEqual(self.outcome_from_registry(), {
            "ScrollFlag": FLAG_SKIPPED, "ScrollResult": 0, "MoveFlag": FLAG_EXECUTED, "MoveResult": 3,
            "NothingFlag": FLAG_EXECUTED, "NothingResult": 1, "Running": 1})
        self.assertEqual(self.file_values(path), (1, FLAG_SKIPPED, 0, FLAG_EXECUTED, 3, FLAG_EXECUTED, 1))
        stops = [r for r in self.sim.log() if r.command == self.sim.CMD_STOP]
        self.assertEqual([r.reply_data_length for r in stops], [self.HUGE, self.HUGE],
                         "the driver was scripted to claim the huge length in both replies")
        self.assertIsNotNone(peak_kb, "the program's peak working set could not be read")
        self.assertLess(peak_kb, self.PEAK_BOUND_KB)


class NoOutputTest(OrvantaTestCase):
    """A run with the dialog as its only output leaves the registry and the disk as they were."""

    def registry_snapshot(self):
        keys = {}
        for key in ("HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\Software", "HKEY_LOCAL_MACHINE\\Software",
                    "HKEY_USERS", "HKEY_USERS\\.Default\\Software", REG_BASE):
            found = self.s.reg_query(key)
            keys[key] = None if found is None else (sorted(found.subkeys), sorted(found.values))
        return keys

    def files_snapshot(self):
        # The simulated driver's own log records the run's requests: it is the peer's, not the program's.
        skip = {self.s.drive_c / "windows" / "temp", self.s.drive_c / "e2e-tmp", self.sim.log_path.parent}
        files = {}
        for path in self.s.drive_c.rglob("*"):
            if any(part in path.parents or part == path for part in skip) or not path.is_file():
                continue
            stat = path.stat()
            files[str(path)] = (stat.st_size, stat.st_mtime_ns)
        return files

    def test_dialog_only_run_writes_nothing_outside_the_process(self):
        registry, files = self.registry_snapshot(), self.files_snapshot()
        proc = self.start("/A", "/TS0", "/TM0", self.sim.name)
        dialog, texts = self.result_dialog()
        self.assertEqual(texts["scroll_flag"], "Skipped")
        self.assertEqual((texts["move_flag"], texts["nothing_flag"]), ("Skipped ", "Skipped "))
        self.assertEqual((texts["scroll_result"], texts["move_result"], texts["nothing_result"]), (BLANK,) * 3)
        self.dismiss_result_dialog(dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.registry_snapshot(), registry)
        changed = {p for p, v in self.files_snapshot().items() if files.get(p) != v} | (set(files) - set(self.files_snapshot()))
        self.assertEqual(changed, set())
        self.assertEqual(list(self.dir.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
