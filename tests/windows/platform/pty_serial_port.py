#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the device behind a COM port for a Windows test program run under Wine.

    pty_serial_port.py --wine-run PATH --prefix DIR --port comN -- PROGRAM [ARGUMENTS...]

Makes a pseudo-terminal, links the Wine prefix's dosdevices/comN to its slave side, runs
PROGRAM through wine-run and plays, on the master side, the device that the test case named
by --gtest_filter expects. The program finds a folder shared with this harness in
BRINDLECAST_LINE_DIR (as a Windows path) and writes there, as expected.bin, the bytes the
line must carry. Afterwards the harness judges what only this side sees: the bytes that
arrived, and the line's settings put back as the user had them. It exits with the program's
status, or 1 when its own judgement fails. Every wait is bounded; the link, the
pseudo-terminal and the shared folder are removed on every path. A test list is run as it is.
"""

import argparse
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import threading
import time

# The most a run may take, above wine-run's own bound, so that wine-run cleans up first.
RUN_BOUND_SECONDS = 120
WINE_RUN_TIMEOUT_SECONDS = "90"
TERMINATOR = b".\r\n\x00"

# What the device does in each case: "record" reads all, "report" answers once the stream's
# terminator came with the line settings it saw and the bytes it got, "deaf" never reads,
# "unplug" reads a little and then goes away.
ROLES = {
    "SerialPort.TheEngineStreamArrivesExactlyAndTheLineIsPutBack": "record",
    "SerialPort.WithNoSettingsAskedTheLineIsStillRawAndEveryByteArrivesUnchanged": "record",
    "SerialPort.TheSettingsAskedAreInForceWhileTheDeviceAnswers": "report",
    "SerialPort.SettingsTheLineCannotTakeAreRefusedBeforeAByteIsSent": "record",
    "SerialPort.ALineThatTakesNothingFailsWithinTheBoundAndIsPutBack": "deaf",
    "SerialPort.ADeviceThatGoesAwayMidStreamSaysItWasUnplugged": "unplug",
}
JUDGES_BYTES = {"record", "report"}
JUDGES_RESTORE = {"record", "report", "deaf"}

# The wineserver takes the pseudo-terminal as its controlling terminal, and the hang-up of an
# unplugged device makes it print its table of objects: noise, left out of the output.
WINESERVER_DUMP = re.compile(rb"^(0x[0-9a-f]+:|\s+[0-9a-f]{4}: 0x)")

SPEEDS = {getattr(termios, name): int(name[1:]) for name in dir(termios)
          if name.startswith("B") and name[1:].isdigit()}


def user_settings(slave):
    """The settings the user left on the line: 38400 bits/s, 8N1, XON/XOFF, output processing
    on, so that a program that sends through it unchanged, or does not put it back, shows."""
    attributes = termios.tcgetattr(slave)
    attributes[0] |= termios.IXON | termios.IXOFF
    attributes[1] |= termios.OPOST | termios.ONLCR
    attributes[2] &= ~(termios.CSIZE | termios.PARENB | termios.PARODD | termios.CSTOPB
                       | termios.CRTSCTS)
    attributes[2] |= termios.CS8 | termios.CREAD
    attributes[4] = attributes[5] = termios.B38400
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    return termios.tcgetattr(slave)


def line_view(attributes):
    """What a program may change of a line and must put back."""
    iflag, _, cflag, _, ispeed, ospeed, _ = attributes
    return {
        "input speed": SPEEDS.get(ispeed, ispeed),
        "output speed": SPEEDS.get(ospeed, ospeed),
        "character size": cflag & termios.CSIZE,
        "parity": cflag & (termios.PARENB | termios.PARODD),
        "two stop bits": bool(cflag & termios.CSTOPB),
        "RTS/CTS": bool(cflag & termios.CRTSCTS),
        "XON/XOFF": iflag & (termios.IXON | termios.IXOFF),
    }


def report(attributes, received):
    """The device's answer: the settings in force, then every byte it got."""
    _, _, cflag, _, _, ospeed, _ = attributes
    if cflag & termios.CRTSCTS:
        flow = "rtscts"
    elif attributes[0] & (termios.IXON | termios.IXOFF):
        flow = "xonxoff"
    else:
        flow = "none"
    header = "speed=%d stop=%d flow=%s bytes=%d\n" % (
        SPEEDS.get(ospeed, 0), 2 if cflag & termios.CSTOPB else 1, flow, len(received))
    return header.encode() + received


def write_all(fd, data, deadline):
    while data and time.monotonic() < deadline:
        _, writable, _ = select.select([], [fd], [], 0.05)
        if writable:
            try:
                data = data[os.write(fd, data):]
            except BlockingIOError:
                pass
    if data:
        raise RuntimeError("the program did not read the device's answer")


class Device:
    def __init__(self, role, slave):
        self.role = role
        self.slave = slave
        self.master = None
        self.received = b""
        self.answered = False

    def attach(self, master):
        self.master = master
        os.set_blocking(master, False)

    def tend(self, deadline):
        """Does what the role does with what has come so far; waits a little at most."""
        if self.master is None or self.role == "deaf":
            time.sleep(0.05)
            return
        readable, _, _ = select.select([self.master], [], [], 0.05)
        if readable:
            try:
                self.received += os.read(self.master, 65536)
            except (BlockingIOError, OSError):
                pass
        if self.role == "unplug" and len(self.received) >= 64:
            os.close(self.master)
            self.master = None
        elif self.role == "report" and not self.answered and self.received.endswith(TERMINATOR):
            self.answered = True
            write_all(self.master, report(termios.tcgetattr(self.slave), self.received), deadline)


def forward_errors(stream):
    for line in stream:
        if not WINESERVER_DUMP.match(line):
            sys.stderr.buffer.write(line)
            sys.stderr.buffer.flush()


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def judge(device, before, after, shared):
    problems = []
    if device.role in JUDGES_BYTES:
        expected_path = os.path.join(shared, "expected.bin")
        if not os.path.exists(expected_path):
            problems.append("the program wrote no expected.bin")
        else:
            with open(expected_path, "rb") as expected_file:
                expected = expected_file.read()
            if device.received != expected:
                problems.append("the line carried %d bytes %r, not the %d expected %r" % (
                    len(device.received), device.received[:200], len(expected), expected[:200]))
    if device.role in JUDGES_RESTORE:
        was, now = line_view(before), line_view(after)
        for name in was:
            if was[name] != now[name]:
                problems.append("%s is %s after the run, not %s as before" % (
                    name, now[name], was[name]))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--port", required=True)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    program = [argument for argument in options.program if argument != "--"]
    wine_run = [options.wine_run, "--prefix", options.prefix,
                "--timeout", WINE_RUN_TIMEOUT_SECONDS]
    if "--gtest_list_tests" in program:
        return subprocess.call(wine_run + program)

    names = [argument.split("=", 1)[1] for argument in program
             if argument.startswith("--gtest_filter=")]
    role = ROLES.get(names[0]) if len(names) == 1 else None
    if role is None:
        print("pty_serial_port.py: no device role for %s" % (names or "a run of every case"),
              file=sys.stderr)
        return 1

    master, slave = pty.openpty()
    shared = tempfile.mkdtemp(prefix="brindlecast-line-")
    link = os.path.join(options.prefix, "dosdevices", options.port.lower())
    process = None
    device = None
    try:
        before = user_settings(slave)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(os.ttyname(slave), link)
        device = Device(role, slave)
        device.attach(master)
        master = None  # the device closes it when it goes away
        environment = dict(os.environ, BRINDLECAST_LINE_DIR=windows_path(shared))
        deadline = time.monotonic() + RUN_BOUND_SECONDS
        process = subprocess.Popen(wine_run + program, env=environment, stderr=subprocess.PIPE)
        errors = threading.Thread(target=forward_errors, args=(process.stderr,), daemon=True)
        errors.start()
        while process.poll() is None and time.monotonic() < deadline:
            device.tend(deadline)
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=60)
            print("pty_serial_port.py: the program was stopped after %d s" % RUN_BOUND_SECONDS,
                  file=sys.stderr)
            return 1
        # What is still on its way once the program has gone.
        for _ in range(4):
            device.tend(deadline)
        errors.join(timeout=10)
        after = termios.tcgetattr(slave) if role in JUDGES_RESTORE else None
        problems = judge(device, before, after, shared)
        for problem in problems:
            print("pty_serial_port.py: " + problem, file=sys.stderr)
        if process.returncode != 0:
            return process.returncode
        return 1 if problems else 0
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        if os.path.lexists(link):
            os.unlink(link)
        for fd in (master, slave, device.master if device else None):
            if fd is not None:
                os.close(fd)
        shutil.rmtree(shared, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
