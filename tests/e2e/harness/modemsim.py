"""The simulated modem driver as tests drive it: script how it answers, read what it received."""
import time

from . import modemsim_ctl as ctl
from .errors import HarnessError, HarnessTimeout


def _closed_after_last_reset(events):
    kinds = [e.kind for e in events]
    return "RESET" in kinds and "CLOSE" in kinds[len(kinds) - 1 - kinds[::-1].index("RESET"):]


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
        if self._wait_for(_closed_after_last_reset, timeout=10) is None:
            raise HarnessTimeout("modemsim logged no CLOSE after its RESET within 10 s")
        self.clear_log()

    def _wait_for(self, ready, timeout):
        """The log's records once ready(records) holds, or None after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            events = self.events()
            if ready(events):
                return events
            if time.monotonic() >= deadline:
                return None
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

    def requests(self):
        """[(command, test id)] in arrival order, command "start"/"stop"/hex."""
        names = {self.CMD_START: "start", self.CMD_STOP: "stop"}
        return [(names.get(r.command, hex(r.command or 0)), r.param2) for r in self.log()]

    def events_once_closed(self, timeout=10):
        """The log records once the last of them is a CLOSE: a program's handle is closed on
        the driver's side after the program has exited (Wine queues the close to the driver's
        process), so a log read at once may not hold it yet. After `timeout`, what there is."""
        return self._wait_for(lambda events: events and events[-1].kind == "CLOSE", timeout) or self.events()

    def log(self):
        """The requests received, in arrival order (records with time in ms, raw bytes,
        length, command, data_length, reserved, status, param1..param4, payload, and how
        the driver answered: nt_status, information, reply)."""
        return [r for r in self.events() if r.kind == "REQ"]

    def wait_for_requests(self, count, timeout):
        """The log once it holds at least `count` requests."""
        if self._wait_for(lambda events: sum(e.kind == "REQ" for e in events) >= count, timeout) is None:
            raise HarnessTimeout("modemsim received %d of %d requests within %s s"
                                 % (len(self.log()), count, timeout))
        return self.log()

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
