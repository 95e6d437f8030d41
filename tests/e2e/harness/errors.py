"""What the harness raises when it, or Wine, did not do what was asked."""


class HarnessError(Exception):
    """The harness or Wine did not do what was asked (not a finding about the program under test)."""


class HarnessTimeout(HarnessError, TimeoutError):
    pass


class WintoolError(HarnessError):
    def __init__(self, args, returncode, stdout, stderr):
        self.args_ = list(args)
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        super().__init__("wintool %s failed (exit %d): %s" % (" ".join(self.args_), returncode,
                                                             stderr.strip() or stdout.strip()))

    @property
    def not_found(self):
        """Exit 3: no such window, control, key or value (1: nothing found within the wait)."""
        return self.returncode in (1, 3)
