#!/usr/bin/env python3
"""Writes the seed corpus (corpus/) from readable descriptions of the requests it holds.

Input layout, as fuzz_dispatch.cpp reads it: one byte (bit 7: no script key;
bits 0-2: number of settings), the settings (setting index, form, 4-byte value), then
requests: kind (0 reset, 1 old reset code, 2 code follows, 3-7 the request code;
bits 3-5: 1 create, 2 close, 3 clean-up, others control; 0xC0 no buffer), input length, output length
(16-bit each), the input bytes."""
import struct
from pathlib import Path

START, STOP = 0xF0000003, 0xF0000004
SETTINGS = ["Status", "Verdict", "ReplyBytes", "LeaveStatus", "DataLength", "NtStatus", "DelayMs", "Unknown"]
COMMANDS = [None, "Start", "Stop", "Other"]


def block(command, test_id, payload=b"\0\0\0\0", data_length=None, status=0xFFFFFFFF):
    if data_length is None:
        data_length = len(payload)
    return struct.pack("<8I", command, data_length, 0, status, 1000, test_id, 0, 0) + payload


def setting(name, command=None, test_id=None, value=0):
    form = COMMANDS.index(command) | ({None: 0, 100: 1, 101: 2, 102: 3}[test_id] << 2)
    return bytes([SETTINGS.index(name), form]) + struct.pack("<I", value)


def request(data, out_len=None, kind=3):
    out_len = len(data) if out_len is None else out_len
    return bytes([kind]) + struct.pack("<HH", len(data), out_len) + data


def seed(settings, requests):
    return bytes([len(settings)]) + b"".join(settings) + b"".join(requests)


SEEDS = {
    "start-stop-each-test": seed([], [request(block(c, t)) for t in (100, 101, 102) for c in (START, STOP)]),
    "unknown-command-claims-huge-payload": seed([], [request(block(0xF0000005, 100, b"", 0xFFFFFFFF), 2048)]),
    "stop-without-room": seed([], [request(block(START, 100)), request(block(STOP, 100, b""), 64)]),
    "scripted-verdict-and-short-reply": seed(
        [setting("Verdict", "Stop", 100, 1), setting("ReplyBytes", "Stop", None, 4000)],
        [request(block(START, 100)), request(block(STOP, 100), 512)]),
    "scripted-pending": seed([setting("NtStatus", None, None, 0x103)], [request(block(START, 101))]),
    "oversized-data-length": seed([setting("DataLength", "Stop", None, 0xFFFFFFFF)],
                                  [request(block(START, 102)), request(block(STOP, 102), 4096)]),
    "forced-stop-status-short-input": seed([setting("Status", "Stop", None, 0)],
                                           [request(block(STOP, 100, b""), 40)]),
    "short-block-and-reset": seed([], [request(b"\x03\x00\x00\xf0" * 4), bytes([0]) + b"\0\0\0\0",
                                       request(block(START, 100), kind=1)]),
    "long-blocks-past-the-logged-bytes": seed([], [request(block(START, 100, bytes(range(256)) * 8), 3000),
                                                   request(block(STOP, 100, b"\x11" * 1500), 1200)]),
    "open-and-close": seed([], [bytes([3 | 1 << 3]) + b"\0\0\0\0", bytes([3 | 2 << 3]) + b"\0\0\0\0"]),
}

if __name__ == "__main__":
    out = Path(__file__).resolve().parent / "corpus"
    out.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (out / name).write_bytes(data)
