"""The simulated modem driver as tests drive it: script how it answers, read what it received."""
import importlib.util
import time

from .errors import HarnessError, HarnessTimeout
from .wine import REPO


def load_ctl():
    """modemsim/modemsim_ctl.py: the driver's own install/script/log module."""
    path = REPO / "modemsim" / "modemsim_ctl.py"
    found = importlib.util.spec_from_file_location("modemsim_ctl", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


ctl = load_ctl()


class ModemSim:
    """s.modemsim: the driver loaded in the session's prefix as `name` (device \\\\.\\name)."""

    CMD_START = ctl.CMD_START
    CMD_STOP = ctl.CMD_STOP
    STATUS_UNKNOWN_COMMAND = ctl.STATUS_UNKNOWN_COMMAND
    STATUS_UNKNOWN_TEST = ctl.STATUS_UNKNOWN_TEST
    STATUS_NOT_STARTED = ctl.STATUS_NOT_STARTED
    STATUS_NO_ROOM = ctl.STATUS_NO_ROOM

    def __init__(self, session, name):
        self._s = session
        self.name = name
        self.device = "\\\\.\\" + name
        self.parameters_key = ctl.parameters_key(name)
        self.log_path = ctl.log_path(session.prefix, name)

    def reset(self):
        """Clears every script value, ends any measurement in progress and empties the log."""
        self._s.reg_delete_key(self.parameters_key)
        self._s.wintool("ioctl", self.device, hex(ctl.IOCTL_RESET))
        # The reset's own handle is closed on the driver's side after wintool has exited:
        # Wine queues the close to the driver's process. Empty the log only once that CLOSE
        # is in, so that it does not show up as the first event of the next test.
        self._wait_for_close_after_reset(timeout=10)
        self.clear_log()

    def _wait_for_close_after_reset(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            kinds = [e.kind for e in self.events()]
            if "RESET" in kinds:
                last_reset = len(kinds) - 1 - kinds[::-1].index("RESET")
                if "CLOSE" in kinds[last_reset:]:
                    return
            if time.monotonic() >= deadline:
                raise HarnessTimeout("modemsim logged no CLOSE after its RESET within %s s" % timeout)
            time.sleep(0.02)

    def clear_log(self):
        if self.log_path.exists():
            self.log_path.write_bytes(b"")

    def script(self, **settings):
        """Sets REG_DWORD script values read by the driver at every request, e.g.
        script(Status_Start_101=5, Verdict_100=1, ReplyBytes_Stop=32). A value of None
        removes the setting. Names: <Setting>[_Start|_Stop|_Other][_<testid>] with Setting
        one of Status, Verdict, ReplyBytes, LeaveStatus, DataLength, NtStatus, DelayMs."""
        if not settings:
            return
        args = []
        for name, value in settings.items():
            ctl.check_setting(name, value)
            args.append("%s=%s" % (name, "" if value is None else ctl.dword(value)))
        self._s.wintool("regdwords", self.parameters_key, *args)

    def events(self):
        """Every log record in order: LOAD, OPEN, CLOSE, RESET and REQ."""
        return ctl.read_log(self._s.prefix, self.name)

    def events_once_closed(self, timeout=10):
        """The log records once the last of them is a CLOSE: a program's handle is closed on
        the driver's side after the program has exited (Wine queues the close to the driver's
        process), so a log read at once may not hold it yet. After `timeout`, what there is."""
        deadline = time.monotonic() + timeout
        while True:
            events = self.events()
            if (events and events[-1].kind == "CLOSE") or time.monotonic() >= deadline:
                return events
            time.sleep(0.02)

    def log(self):
        """The requests received, in arrival order (records with time in ms, raw bytes,
        length, command, data_length, reserved, status, param1..param4, payload, and how
        the driver answered: nt_status, information, reply)."""
        return [r for r in self.events() if r.kind == "REQ"]

    def wait_for_requests(self, count, timeout):
        """The log once it holds at least `count` requests."""
        deadline = time.monotonic() + timeout
        while True:
            records = self.log()
            if len(records) >= count:
                return records
            if time.monotonic() >= deadline:
                raise HarnessTimeout("modemsim received %d of %d requests within %s s"
                                     % (len(records), count, timeout))
            time.sleep(0.05)

    def ioctl(self, block, code=ctl.IOCTL_REQUEST, out_size=None):
        """Sends raw bytes straight to the driver (not through the program's link).
        Returns dict ok, error, returned (-1 when not written), reply (the whole output buffer)."""
        args = ["ioctl", self.device, hex(code), bytes(block).hex()]
        if out_size is not None:
            args += ["--out", str(out_size)]
        out = self._s.wintool(*args)
        fields = dict(item.split("=", 1) for item in out.split())
        try:
            return {"ok": fields["ok"] == "1", "error": int(fields["error"]),
                    "returned": int(fields["returned"]), "reply": bytes.fromhex(fields["reply"])}
        except KeyError as e:
            raise HarnessError("unexpected wintool ioctl output %r (%s)" % (out, e))

    @staticmethod
    def block(command, test_id, param1=0, payload=b"\0\0\0\0", data_length=None, status=0xFFFFFFFF,
              reserved=0, param3=0, param4=0):
        """A request block as the program sends it."""
        import struct
        if data_length is None:
            data_length = len(payload)
        return struct.pack("<8I", command, data_length, reserved, status, param1, test_id, param3,
                           param4) + bytes(payload)
