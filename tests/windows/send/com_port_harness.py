#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""brindlecast-send.exe with a COM port under Wine: the port is a pseudo-terminal made here,
offered to Wine through its Ports registry key (Wine then lists it in the registry's device
map and links it under dosdevices), and taken away again afterwards.

  com_port_harness.py CASE WINE_RUN PREFIX PROGRAM.exe

CASE is one of:
  list       --list and --list --json name the port
  send       a transfer to the port arrives byte for byte, also after --wait
  interrupt  SIGINT in the middle of a transfer (Wine's Ctrl-C) ends it with status 130
             and says how far it came
  lines      DTR and RTS driven before the first byte: a pseudo-terminal has neither, so
             each way of asking for them fails by name with nothing sent
Exits 0 when every check held; prints what failed otherwise.
"""
import json
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

PORT = "COM47"
PORTS_KEY = "HKLM\\Software\\Wine\\Ports"
RUN_BOUND = 120


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Wine:
    def __init__(self, wine_run, prefix, program):
        self.wine_run, self.prefix, self.program = wine_run, prefix, program

    def command(self, *arguments):
        return [self.wine_run, "--prefix", self.prefix, "--timeout", "90", *arguments]

    def run(self, *arguments):
        return subprocess.run(self.command(*arguments), capture_output=True,
                              timeout=RUN_BOUND, stdin=subprocess.DEVNULL)

    def send(self, *arguments):
        return self.run(self.program, *arguments)

    def offer_port(self, device):
        self.take_port_away()
        added = self.run("reg", "add", PORTS_KEY, "/v", PORT, "/d", device, "/f")
        check(added.returncode == 0, "cannot add the port: %r" % added.stderr)

    def take_port_away(self):
        self.run("reg", "delete", PORTS_KEY, "/v", PORT, "/f")
        link = os.path.join(self.prefix, "dosdevices", PORT.lower())
        if os.path.islink(link):
            os.unlink(link)


def expected_stream(lines):
    body = b"".join(line + b"\r\n" for line in lines)
    return b"FLASH\r\n\0" + b"S00600004844521B\r\n" + body + b".\r\n\0"


def record(address):
    data = bytes([address >> 8, address & 0xFF]) + bytes((address + i) & 0xFF for i in range(16))
    count = len(data) + 1
    checksum = ~(count + sum(data)) & 0xFF
    return ("S1%02X%s%02X" % (count, data.hex().upper(), checksum)).encode()


def source_file(folder, lines):
    path = os.path.join(folder, "image.hex")
    with open(path, "wb") as out:
        out.write(b"".join(line + b"\r\n" for line in lines))
        out.write(b"S9030000FC\r\n")
    return path


def read_until(master, process, enough, bound):
    """What the port received until the process ended (or enough bytes came), within bound."""
    received = b""
    deadline = time.monotonic() + bound
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                received += os.read(master, 65536)
            except OSError:
                break
        elif process.poll() is not None:
            break
        if enough is not None and len(received) >= enough:
            break
    return received


def windows_process_ids(program, prefix):
    """The Unix processes that run program under Wine in prefix (not wine-run or its timeout):
    other tests may run the same program in other prefixes meanwhile."""
    name = os.path.basename(program).encode()
    wanted = b"WINEPREFIX=" + os.path.abspath(prefix).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                first = cmdline.read().split(b"\0")[0]
            with open("/proc/%s/environ" % entry, "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            continue
        if first.endswith(name) and wanted in variables:
            found.append(int(entry))
    return found


def case_list(wine, device, folder):
    text = wine.send("--list")
    check(text.returncode == 0, "--list exit status %d: %r" % (text.returncode, text.stderr))
    lines = text.stdout.decode().splitlines()
    check(any(line.split()[0] == PORT for line in lines if line), "--list: %r" % lines)
    listed = wine.send("--list", "--json")
    check(listed.returncode == 0, "--list --json exit status %d" % listed.returncode)
    ports = json.loads(listed.stdout)
    ours = [port for port in ports if port["path"] == PORT]
    check(len(ours) == 1, "--list --json: %r" % ports)
    check(ours[0]["kind"] == "serial" and ours[0]["accessible"], "the port: %r" % ours[0])


def case_send(wine, device, folder, master):
    lines = [record(16 * i) for i in range(300)]
    source = source_file(folder, lines)
    for extra in ([], ["--wait", "5"]):
        process = subprocess.Popen(wine.command(wine.program, *extra, source, PORT + ":"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL)
        received = read_until(master, process, None, RUN_BOUND)
        _, err = process.communicate(timeout=RUN_BOUND)
        received += read_until(master, process, None, 0.5)
        check(process.returncode == 0, "%r exit status %d: %r" % (extra, process.returncode, err))
        expected = expected_stream(lines + [b"S9030000FC"])
        check(received == expected, "%r: %d bytes arrived, %d expected; first difference at %d" % (
            extra, len(received), len(expected),
            next((i for i, (a, b) in enumerate(zip(received, expected)) if a != b),
                 min(len(received), len(expected)))))


def case_interrupt(wine, device, folder, master):
    lines = [record(16 * i) for i in range(400)]
    source = source_file(folder, lines)
    process = subprocess.Popen(
        wine.command(wine.program, "--line-delay", "20", source, PORT + ":"),
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    received = read_until(master, process, 2000, 60)
    check(len(received) >= 2000, "the transfer did not start: %d bytes" % len(received))
    # Wine turns SIGINT to the Windows process into the console's Ctrl-C event.
    for pid in windows_process_ids(wine.program, wine.prefix):
        os.kill(pid, signal.SIGINT)
    _, err = process.communicate(timeout=RUN_BOUND)
    err = err.decode(errors="replace")
    check(process.returncode == 130, "exit status %d: %r" % (process.returncode, err))
    check("Interrupted by Ctrl-C." in err and "interrupted after" in err, "said: %r" % err)


def case_lines(wine, device, folder, master):
    source = source_file(folder, [record(16 * i) for i in range(20)])
    for options in (["--dtr", "on"], ["--rts", "pulse:10"], ["--reset-sequence", "dtr=0,rts=1"]):
        process = subprocess.Popen(wine.command(wine.program, *options, source, PORT + ":"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL)
        received = read_until(master, process, None, RUN_BOUND)
        _, err = process.communicate(timeout=RUN_BOUND)
        received += read_until(master, process, None, 0.5)
        err = err.decode(errors="replace")
        check(process.returncode == 1, "%r exit status %d: %r" % (options, process.returncode, err))
        check("line be read or set" in err and "Nothing was sent" in err,
              "%r said: %r" % (options, err))
        check(received == b"", "%r: %d bytes reached the port" % (options, len(received)))


def main():
    case, wine_run, prefix, program = sys.argv[1:5]
    wine = Wine(wine_run, prefix, program)
    master, slave = pty.openpty()
    try:
        with tempfile.TemporaryDirectory() as folder:
            wine.offer_port(os.ttyname(slave))
            if case == "list":
                case_list(wine, os.ttyname(slave), folder)
            elif case == "send":
                case_send(wine, os.ttyname(slave), folder, master)
            elif case == "interrupt":
                case_interrupt(wine, os.ttyname(slave), folder, master)
            elif case == "lines":
                case_lines(wine, os.ttyname(slave), folder, master)
            else:
                raise Failure("unknown case " + case)
    except (Failure, subprocess.TimeoutExpired, json.JSONDecodeError) as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        wine.take_port_away()
        os.close(master)
        os.close(slave)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
