#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures brindlecast-send.exe under Wine against the floor program (write_floor.cpp) that
makes the same writes under the same Wine, to a file, to a device on 127.0.0.1 and to a COM
port that is a pseudo-terminal, and prints one line per case:

    ratio win_file_16MiB R       R = floor seconds / program seconds, best of each
    ratio win_network_16MiB R
    ratio win_com_1MiB R

with the seconds before it. 1.0 means the program costs no more than the system calls it must
make; what the floor takes is Wine's own cost.

    windows_bench.py --build BUILD_DIR --wine-run tools/wine-run [--runs N] [CASE...]

Times are the program's own (--json "seconds" of the target) and the floor's own, from
opening the target to its close, so that starting Wine counts for neither."""

import argparse
import json
import os
import pathlib
import pty
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import tty

RUN_BOUND_SECONDS = 600
MIB = 1024 * 1024
COM_PORT = "com9"


def s3_record(address, data):
    body = bytes([len(data) + 5]) + address.to_bytes(4, "big") + data
    checksum = 0xFF - (sum(body) & 0xFF)
    return "S3" + (body + bytes([checksum])).hex().upper()


def write_source(path, stream_bytes):
    """S3 records of 32 data bytes, 80 bytes a line in the stream, to about stream_bytes."""
    lines = []
    for number in range(stream_bytes // 80):
        address = number * 32
        data = bytes((address + i) & 0xFF for i in range(32))
        lines.append(s3_record(address, data))
    path.write_text("\r\n".join(lines) + "\r\n")


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    def __init__(self, wine_run, prefix):
        self.wine_run = wine_run
        self.prefix = prefix

    def run(self, *arguments):
        command = [self.wine_run, "--prefix", str(self.prefix), "--timeout",
                   str(RUN_BOUND_SECONDS)] + [str(a) for a in arguments]
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, errors="replace", timeout=RUN_BOUND_SECONDS + 60)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} ended with {result.returncode}:\n"
                               f"{result.stdout}{result.stderr}")
        return result.stdout


class Listener:
    """A device on 127.0.0.1 that reads every connection to its end and then closes it."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(4)
        self.socket.settimeout(RUN_BOUND_SECONDS)
        self.port = self.socket.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.stopping = False
        self.thread.start()

    def serve(self):
        while not self.stopping:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            with connection:
                while connection.recv(1 << 20):
                    pass

    def close(self):
        self.stopping = True
        self.socket.close()


class PseudoTerminalPort:
    """A COM port of the prefix that is a pseudo-terminal, whose other side is drained."""

    def __init__(self, prefix):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.link = pathlib.Path(prefix) / "dosdevices" / COM_PORT
        if self.link.is_symlink() or self.link.exists():
            self.link.unlink()
        self.link.symlink_to(os.ttyname(self.slave))
        self.thread = threading.Thread(target=self.drain, daemon=True)
        self.thread.start()

    def drain(self):
        try:
            while os.read(self.master, 1 << 16):
                pass
        except OSError:
            pass

    def close(self):
        self.link.unlink()
        os.close(self.slave)
        os.close(self.master)


def program_seconds(output):
    for line in output.splitlines():
        record = json.loads(line)
        if record.get("type") == "target":
            if record.get("result") != "ok":
                raise RuntimeError(f"the transfer failed: {line}")
            return record["seconds"]
    raise RuntimeError(f"no target line in {output!r}")


def floor_seconds(output):
    return float(output.split()[1])


def measure(wine, build, runs, name, program_arguments, floor_arguments):
    program = build / "brindlecast-send.exe"
    floor = build / "win_write_floor.exe"
    program_times, floor_times = [], []
    for _ in range(runs):
        floor_times.append(floor_seconds(wine.run(floor, *floor_arguments)))
        program_times.append(program_seconds(wine.run(program, "--json", *program_arguments)))
    best_program, best_floor = min(program_times), min(floor_times)
    print(f"seconds {name} program {best_program:.3f} floor {best_floor:.3f}")
    print(f"ratio {name} {best_floor / best_program:.2f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("cases", nargs="*", default=["file", "network", "com"])
    arguments = parser.parse_args()
    build = arguments.build.resolve()
    prefix = build / "wine-prefix"
    wine = Wine(arguments.wine_run, prefix)
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="brindlecast-windows-bench-"))
    try:
        big = scratch / "image16.hex"
        small = scratch / "image1.hex"
        write_source(big, 16 * MIB)
        write_source(small, 1 * MIB)
        if "file" in arguments.cases:
            target = scratch / "device.bin"
            target.write_bytes(b"")
            measure(wine, build, arguments.runs, "win_file_16MiB",
                    [windows_path(big), windows_path(target) + ":"],
                    ["file", windows_path(big), windows_path(target)])
        if "network" in arguments.cases:
            listener = Listener()
            try:
                measure(wine, build, arguments.runs, "win_network_16MiB",
                        ["--port", str(listener.port), windows_path(big), "127.0.0.1"],
                        ["network", windows_path(big), f"127.0.0.1:{listener.port}"])
            finally:
                listener.close()
        if "com" in arguments.cases:
            port = PseudoTerminalPort(prefix)
            try:
                measure(wine, build, arguments.runs, "win_com_1MiB",
                        [windows_path(small), COM_PORT.upper() + ":"],
                        ["com", windows_path(small), COM_PORT.upper()])
            finally:
                port.close()
    except (RuntimeError, subprocess.TimeoutExpired) as failure:
        print(f"windows_bench.py: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
