#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Judges the Windows packages.

    installer_test.py install --setup SETUP --programs DIR --version V --mode MODE
        --command-line "SWITCHES" [--folder WINDOWS_FOLDER] -- WINE_RUN...

installs SETUP silently under Wine with SWITCHES, checks that the programs from DIR, the
Start-menu shortcut and the uninstall entry are where MODE (per-user or per-machine) puts
them and nowhere else, runs the installed brindlecast-send.exe --version, and, unless
SWITCHES hold /NoPath, finds it by name from a new command prompt through the PATH entry
setup made in MODE's PATH; then runs the entry's quiet uninstall command as the system's
program list would and checks that nothing of the installation is left and that both PATH
values are again what they were, type and text. WINE_RUN is the build's emulator (tools/wine-run and its
prefix).

    installer_test.py zip --zip ZIP --programs DIR --version V

checks that the portable archive holds exactly the two programs from DIR and the readme.
Exit status 0 only when every check held."""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

PRODUCT = "Brindlecast"
UNINSTALL_KEY = rf"Software\Microsoft\Windows\CurrentVersion\Uninstall\{PRODUCT}"
ROOTS = {"per-user": "HKCU", "per-machine": "HKLM"}
PROGRAMS = ["brindlecast.exe", "brindlecast-send.exe"]
INSTALLED_FILES = sorted(PROGRAMS + ["LICENSE.txt", "uninstall.exe"])
ZIP_FILES = sorted(PROGRAMS + ["LICENSE.txt", "readme.txt"])
# Setup and the uninstaller take a few seconds; wine-run stops a program after its bound, and
# the second bound only catches a wine-run that cannot end itself.
WINE_RUN_TIMEOUT_SECONDS = 40
RUN_TIMEOUT_SECONDS = WINE_RUN_TIMEOUT_SECONDS + 40
PE_MACHINE_X64 = 0x8664
# Where the two modes put the programs and the shortcut.
FOLDER_VARIABLES = ["LOCALAPPDATA", "APPDATA", "ProgramFiles", "ProgramData"]
# Where each mode's PATH is kept.
ENVIRONMENT_KEYS = {
    "HKCU": r"HKCU\Environment",
    "HKLM": r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment",
}
# The user's PATH each case starts from: unexpanded variables, which must stay so, and a
# trailing separator, which must still be there after uninstalling.
SEEDED_USER_PATH = r"%USERPROFILE%\bin;C:\Lab Tools;"


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


class Wine:
    """Runs Windows programs through the build's wine-run and maps Windows paths onto the
    prefix's folders."""

    def __init__(self, wine_run):
        self.wine_run = wine_run
        prefix_at = wine_run.index("--prefix")
        self.prefix = pathlib.Path(wine_run[prefix_at + 1])

    def run(self, *arguments, wait_all=False):
        command = list(self.wine_run) + ["--timeout", str(WINE_RUN_TIMEOUT_SECONDS)]
        command += (["--wait-all"] if wait_all else []) + list(arguments)
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, errors="replace", timeout=RUN_TIMEOUT_SECONDS)
        # Standard output alone is the program's answer; wine-run's own messages go to
        # standard error and come after it, for the failure reports.
        output = result.stdout.replace("\r\n", "\n")
        return result.returncode, output, output + result.stderr

    @staticmethod
    def windows_path(host_path):
        return "Z:" + str(host_path).replace("/", "\\")

    def host_path(self, windows_path):
        drive, _, rest = windows_path.partition(":")
        return self.prefix / "dosdevices" / (drive.lower() + ":") / pathlib.PureWindowsPath(
            rest.lstrip("\\")).as_posix()


class SystemState:
    """The folders the modes install into and both uninstall entries, read in one Wine run: a
    batch file prints each part after a marker line."""

    def __init__(self, wine, scratch):
        script = scratch / "state.cmd"
        lines = ["@echo off", "echo ==folders"]
        lines += [f"echo {name}=%{name}%" for name in FOLDER_VARIABLES]
        for root in ROOTS.values():
            lines += [f"echo =={root}", f'reg query "{root}\\{UNINSTALL_KEY}"']
            lines += [f"echo ==path-{root}", f'reg query "{ENVIRONMENT_KEYS[root]}" /v Path']
        lines.append("exit /b 0")
        script.write_text("\r\n".join(lines) + "\r\n")
        status, output, report = wine.run("cmd", "/c", wine.windows_path(script))
        check(status == 0, f"reading the system state failed with status {status}:\n{report}")
        parts = {}
        current = None
        for line in output.splitlines():
            if line.startswith("=="):
                current = line[2:]
                parts[current] = []
            elif current is not None and line.strip():
                parts[current].append(line)
        self.folders = dict(line.partition("=")[::2] for line in parts.get("folders", []))
        self.entries = {root: registry_values(parts.get(root, [])) for root in ROOTS.values()}
        # Each PATH as (type, text), or None when there is no Path value.
        self.paths = {}
        for root in ROOTS.values():
            values = registry_values(parts.get("path-" + root, []), with_types=True)
            self.paths[root] = (values or {}).get("Path")

    def folder(self, name):
        value = self.folders.get(name, "")
        check(value and "%" not in value, f"Wine sets no {name}")
        return value


def registry_values(lines, with_types=False):
    """The values of a reg query listing (with their types: (type, text)), or None when it
    names no key."""
    if not lines or not lines[0].startswith("HKEY_"):
        return None
    values = {}
    for line in lines[1:]:
        fields = line.strip().split(None, 2)
        if len(fields) >= 2 and fields[1].startswith("REG_"):
            text = fields[2] if len(fields) == 3 else ""
            values[fields[0]] = (fields[1], text) if with_types else text
    return values


def places(state, mode, folder=None):
    """The program folder and the Start-menu shortcut of an installation for MODE."""
    if mode == "per-user":
        default_folder = state.folder("LOCALAPPDATA") + rf"\Programs\{PRODUCT}"
        menu = state.folder("APPDATA")
    else:
        default_folder = state.folder("ProgramFiles") + rf"\{PRODUCT}"
        menu = state.folder("ProgramData")
    shortcut = menu + rf"\Microsoft\Windows\Start Menu\Programs\{PRODUCT}.lnk"
    return folder or default_folder, shortcut


def remove_leftovers(wine, state, scratch, folder):
    """Each case starts from a prefix without any installation: a run that failed half-way
    leaves its own behind in the prefix the Windows tests share."""
    paths = [wine.host_path(folder)] if folder else []
    paths += [wine.host_path(place) for mode in ROOTS for place in places(state, mode)]
    for path in paths:
        if path.is_dir():
            print(f"removing {path}, left by an earlier run")
            shutil.rmtree(path)
        elif path.exists():
            print(f"removing {path}, left by an earlier run")
            path.unlink()
    roots = [root for root, entry in state.entries.items() if entry is not None]
    if not roots:
        return state
    script = scratch / "remove.cmd"
    lines = ["@echo off"] + [f'reg delete "{root}\\{UNINSTALL_KEY}" /f' for root in roots]
    script.write_text("\r\n".join(lines) + "\r\n")
    print(f"removing the uninstall entries under {', '.join(roots)}, left by an earlier run")
    status, _, report = wine.run("cmd", "/c", wine.windows_path(script))
    check(status == 0, f"removing the uninstall entries failed with status {status}:\n{report}")
    return SystemState(wine, scratch)


def check_nothing_installed(wine, state, where, when):
    folder, shortcut = where
    for root, entry in state.entries.items():
        check(entry is None, f"{when}: an uninstall entry under {root}: {entry}")
    check(not wine.host_path(folder).exists(), f"{when}: {folder} exists")
    check(not wine.host_path(shortcut).exists(), f"{when}: {shortcut} exists")


def check_installed(wine, state, mode, where, programs, version):
    folder, shortcut = where
    installed = wine.host_path(folder)
    check(installed.is_dir(), f"no folder {folder}")
    names = sorted(path.name for path in installed.iterdir())
    check(names == INSTALLED_FILES, f"{folder} holds {names}, not {INSTALLED_FILES}")
    for name in PROGRAMS:
        check((installed / name).read_bytes() == (programs / name).read_bytes(),
              f"the installed {name} differs from the packed one")

    link = wine.host_path(shortcut)
    check(link.is_file(), f"no shortcut {shortcut}")
    target = folder + r"\brindlecast.exe"
    link_bytes = link.read_bytes()
    check(target.encode("utf-16-le") in link_bytes or target.encode("latin-1") in link_bytes,
          f"the shortcut {shortcut} does not lead to {target}")

    root = ROOTS[mode]
    for other_mode, other_root in ROOTS.items():
        if other_mode == mode:
            continue
        check(state.entries[other_root] is None,
              f"a {mode} installation wrote an uninstall entry under {other_root}")
        for place in places(state, other_mode):
            check(not wine.host_path(place).exists(), f"a {mode} installation made {place}")
    entry = state.entries[root]
    check(entry is not None, f"no uninstall entry under {root}")
    uninstaller = folder + r"\uninstall.exe"
    expected = {
        "DisplayName": PRODUCT,
        "DisplayVersion": version,
        "Publisher": PRODUCT,
        "DisplayIcon": target + ",0",
        "InstallLocation": folder,
        "UninstallString": f'"{uninstaller}"',
        "QuietUninstallString": f'"{uninstaller}" /S',
    }
    for name, value in expected.items():
        check(entry.get(name) == value,
              f"{root} uninstall entry: {name} is {entry.get(name)!r}, not {value!r}")
    size_kib = sum(path.stat().st_size for path in installed.iterdir()) / 1024
    estimated = int(entry.get("EstimatedSize", "0"), 16)
    check(abs(estimated - size_kib) <= 1,
          f"{root} uninstall entry: EstimatedSize is {estimated} KiB, not {size_kib:.0f}")
    return entry["QuietUninstallString"]


def check_installed_sender(wine, folder, version):
    status, output, report = wine.run(folder + r"\brindlecast-send.exe", "--version")
    expected = f"brindlecast-send {version}"
    check(status == 0 and output.splitlines()[:1] == [expected],
          f"the installed brindlecast-send --version: status {status}, output {output!r}, "
          f"not {expected!r}:\n{report}")


def set_user_path(wine, value):
    """Makes the user's PATH value (type, text), or removes it for None."""
    key = ENVIRONMENT_KEYS["HKCU"]
    if value is None:
        arguments = ["reg", "delete", key, "/v", "Path", "/f"]
    else:
        arguments = ["reg", "add", key, "/v", "Path", "/t", value[0], "/d", value[1], "/f"]
    status, _, report = wine.run(*arguments)
    check(status == 0 or value is None, f"setting the user's PATH failed:\n{report}")


def expected_paths(before, mode, folder, adds_entry):
    """Both PATH values as setup leaves them: the mode's with the folder appended."""
    paths = dict(before)
    if adds_entry:
        root = ROOTS[mode]
        kind, text = before[root] or ("REG_EXPAND_SZ", "")
        separator = "" if text == "" or text.endswith(";") else ";"
        paths[root] = (kind, text + separator + folder)
    return paths


def check_sender_by_name(wine, scratch, version, found):
    """Runs brindlecast-send by name from a new command prompt, in a folder that does not
    hold it, as a user would after setup."""
    script = scratch / "by-name.cmd"
    # Wine's cmd ends with a status of its own: the script says the command's.
    script.write_text("\r\n".join(["@echo off", "cd /d C:\\", "brindlecast-send --version",
                                    "echo status=%ERRORLEVEL%"]) + "\r\n")
    _, output, report = wine.run("cmd", "/c", wine.windows_path(script))
    lines = output.strip().splitlines()
    expected = [f"brindlecast-send {version}", "status=0"]
    if found:
        check(lines[:1] + lines[-1:] == expected,
              f"brindlecast-send by name from a new prompt said {lines}, whose first and last "
              f"lines are not {expected}:\n{report}")
    else:
        # Wine's cmd says status 0 for a name it cannot find when PATH ends with a
        # separator: what tells is that the program did not run.
        check(expected[0] not in lines,
              f"brindlecast-send ran by name with no PATH entry: {lines}:\n{report}")


def uninstall(wine, quiet_command):
    # The system's program list runs the command line as it stands: the quoted uninstaller,
    # then its switches. The uninstaller re-runs itself from a copy and ends at once.
    check(quiet_command.startswith('"'), f"unquoted uninstall command {quiet_command!r}")
    program, _, switches = quiet_command[1:].partition('"')
    status, _, report = wine.run(program, *switches.split(), wait_all=True)
    check(status == 0, f"{quiet_command} ended with status {status}:\n{report}")


def install_cycle(arguments):
    wine = Wine(arguments.wine_run)
    programs = pathlib.Path(arguments.programs)
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = pathlib.Path(scratch_name)
        state = remove_leftovers(wine, SystemState(wine, scratch), scratch, arguments.folder)
        where = places(state, arguments.mode, arguments.folder)
        check_nothing_installed(wine, state, where, "before setup")
        users_own_path = state.paths["HKCU"]
        set_user_path(wine, ("REG_EXPAND_SZ", SEEDED_USER_PATH))
        try:
            path_cycle(wine, scratch, arguments, where, programs)
        finally:
            set_user_path(wine, users_own_path)


def path_cycle(wine, scratch, arguments, where, programs):
    """Install, check, run and uninstall, with the user's PATH seeded."""
    before = SystemState(wine, scratch).paths
    adds_entry = "/NoPath" not in arguments.command_line.split()
    check_sender_by_name(wine, scratch, arguments.version, found=False)

    # Wine joins the arguments with spaces into the command line setup reads, so a
    # folder after /D= arrives as typed, spaces and all.
    status, _, report = wine.run(arguments.setup, *arguments.command_line.split())
    check(status == 0, f"setup {arguments.command_line} ended with status {status}:\n"
          f"{report}")
    state = SystemState(wine, scratch)
    quiet_command = check_installed(wine, state, arguments.mode, where, programs,
                                    arguments.version)
    check_installed_sender(wine, where[0], arguments.version)
    expected = expected_paths(before, arguments.mode, where[0], adds_entry)
    check(state.paths == expected, f"PATH after setup: {state.paths}, not {expected}")
    check_sender_by_name(wine, scratch, arguments.version, found=adds_entry)

    uninstall(wine, quiet_command)
    state = SystemState(wine, scratch)
    check_nothing_installed(wine, state, where, "after uninstalling")
    check(state.paths == before, f"PATH after uninstalling: {state.paths}, not {before}")
    check_sender_by_name(wine, scratch, arguments.version, found=False)


def check_windows_x64_program(data, name):
    check(data[:2] == b"MZ", f"{name} is no Windows program")
    pe_at = int.from_bytes(data[0x3C:0x40], "little")
    check(data[pe_at:pe_at + 4] == b"PE\0\0", f"{name} has no PE header")
    machine = int.from_bytes(data[pe_at + 4:pe_at + 6], "little")
    check(machine == PE_MACHINE_X64, f"{name} is built for machine {machine:#x}, not x64")


def zip_contents(arguments):
    programs = pathlib.Path(arguments.programs)
    with zipfile.ZipFile(arguments.zip) as archive:
        check(archive.testzip() is None, f"{arguments.zip} is damaged")
        names = sorted(archive.namelist())
        check(names == ZIP_FILES, f"{arguments.zip} holds {names}, not {ZIP_FILES}")
        for name in PROGRAMS:
            data = archive.read(name)
            check(data == (programs / name).read_bytes(),
                  f"{name} in the archive differs from the packed one")
            check_windows_x64_program(data, name)
        readme = archive.read("readme.txt").decode("ascii")
        check(f"Brindlecast {arguments.version} " in readme, "the readme names another version")
        check("\n" not in readme.replace("\r\n", ""), "the readme has lines not ended by CR LF")
        licence = archive.read("LICENSE.txt").decode("ascii")
        check("GNU GENERAL PUBLIC LICENSE" in licence and "Version 3" in licence,
              "the archive's LICENSE.txt is not the GPL, version 3")
        check("\n" not in licence.replace("\r\n", ""), "LICENSE.txt has lines not ended by CR LF")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    install = commands.add_parser("install")
    install.add_argument("--setup", required=True)
    install.add_argument("--mode", required=True, choices=sorted(ROOTS))
    install.add_argument("--command-line", required=True)
    install.add_argument("--folder", help="the folder the switches choose, if any")
    install.add_argument("wine_run", nargs="+")
    archive = commands.add_parser("zip")
    archive.add_argument("--zip", required=True)
    for command in (install, archive):
        command.add_argument("--programs", required=True)
        command.add_argument("--version", required=True)
    arguments = parser.parse_args()
    try:
        if arguments.command == "install":
            install_cycle(arguments)
        else:
            zip_contents(arguments)
    except CheckFailed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
