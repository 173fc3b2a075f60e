#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a program's Windows resources from what this folder holds, for windres to compile:
dialog templates 100 and 102, the string table, icon group 128 and the version block, with an
application manifest for common controls 6, per-monitor DPI awareness and paths longer than
MAX_PATH.

    make_windows_resources.py --version 1.0.0.2 --program brindlecast \\
        --description "Brindlecast downloader" --output-dir DIR

writes DIR/PROGRAM.rc, DIR/PROGRAM.ico and DIR/PROGRAM.manifest. With --console the program
is a console one and gets the icon, version and manifest only. Only the standard library
is used, like make_icons.py. A template that names an unknown class or style is refused
with a message that says where."""

import argparse
import json
import pathlib
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
DIALOGS = [100, 102]
ICON_ID = 128
ICON_SIZES = [16, 32]

# Styles every window may have.
WINDOW_STYLES = {
    "child": "WS_CHILD",
    "visible": "WS_VISIBLE",
    "border": "WS_BORDER",
    "tabstop": "WS_TABSTOP",
    "group": "WS_GROUP",
}

DIALOG_STYLES = {
    **WINDOW_STYLES,
    "popup": "WS_POPUP",
    "caption": "WS_CAPTION",
    "sysmenu": "WS_SYSMENU",
    "minimizebox": "WS_MINIMIZEBOX",
    "maximizebox": "WS_MAXIMIZEBOX",
    "modalframe": "DS_MODALFRAME",
    "3dlook": "DS_3DLOOK",
    "setfont": "DS_SETFONT",
}

DIALOG_EXTENDED_STYLES = {
    "appwindow": "WS_EX_APPWINDOW",
}

# The window class each template class names, with the styles of its own.
CONTROL_CLASSES = {
    "button": ("Button", {"pushbutton": "BS_PUSHBUTTON", "defpushbutton": "BS_DEFPUSHBUTTON"}),
    "edit": ("Edit", {"left": "ES_LEFT", "readonly": "ES_READONLY",
                      "autohscroll": "ES_AUTOHSCROLL"}),
    "static": ("Static", {"left": "SS_LEFT", "noprefix": "SS_NOPREFIX", "icon": "SS_ICON"}),
    "msctls_progress32": ("msctls_progress32", {}),
}


class ResourceError(Exception):
    pass


def rc_string(text):
    """A quoted resource-script string; the script is UTF-8."""
    return '"' + text.replace("\\", "\\\\").replace('"', '""').replace("\n", "\\n") + '"'


def style_expression(names, table, where, control=False):
    constants = []
    for name in names:
        if name not in table:
            raise ResourceError(f"{where}: unknown style '{name}'")
        constants.append(table[name])
    # windres makes every control a visible child unless told otherwise.
    if control:
        constants += [f"NOT {table[name]}" for name in ("child", "visible") if name not in names]
    return " | ".join(constants) if constants else "0"


def read_json(path):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        raise ResourceError(f"{path}: {error}") from error


def dialog_script(template, where):
    extended = bool(template.get("extendedStyle"))
    keyword = "DIALOGEX" if extended else "DIALOG"
    width, height = template["size"]
    lines = [f"{template['id']} {keyword} 0, 0, {width}, {height}",
             "STYLE " + style_expression(template["style"], DIALOG_STYLES, where)]
    if extended:
        lines.append("EXSTYLE " + style_expression(template["extendedStyle"],
                                                   DIALOG_EXTENDED_STYLES, where))
    lines.append("CAPTION " + rc_string(template["title"]))
    font = template["font"]
    lines.append(f"FONT {font['points']}, {rc_string(font['face'])}")
    lines.append("BEGIN")
    for number, control in enumerate(template["controls"]):
        lines.append("    " + control_script(control, f"{where}, control {number}"))
    lines.append("END")
    return "\n".join(lines)


def control_script(control, where):
    kind = control.get("class")
    if kind not in CONTROL_CLASSES:
        raise ResourceError(f"{where}: unknown class '{kind}'")
    window_class, own_styles = CONTROL_CLASSES[kind]
    text = str(control["icon"]) if "icon" in control else rc_string(control.get("text", ""))
    style = style_expression(control["style"], {**WINDOW_STYLES, **own_styles}, where, True)
    x, y, width, height = control["rect"]
    return (f"CONTROL {text}, {control['id']}, {rc_string(window_class)}, {style}, "
            f"{x}, {y}, {width}, {height}")


def string_table_script(table):
    lines = ["STRINGTABLE", "BEGIN"]
    for key, text in sorted(table.items(), key=lambda item: int(item[0])):
        lines.append(f"    {int(key)}, {rc_string(text)}")
    lines.append("END")
    return "\n".join(lines)


def version_numbers(version):
    parts = version.split(".")
    if len(parts) != 4 or not all(part.isdigit() and int(part) < 65536 for part in parts):
        raise ResourceError(f"version '{version}' is not four numbers below 65536")
    return ", ".join(parts)


def version_script(version, program, description):
    numbers = version_numbers(version)
    values = [
        ("CompanyName", "Brindlecast"),
        ("FileDescription", description),
        ("FileVersion", version),
        ("InternalName", program),
        ("OriginalFilename", program + ".exe"),
        ("ProductName", "Brindlecast"),
        ("ProductVersion", version),
    ]
    value_lines = [f"            VALUE {rc_string(name)}, {rc_string(text)}"
                   for name, text in values]
    # U.S. English (0x0409) with the Unicode code page (1200).
    return "\n".join([
        "1 VERSIONINFO",
        f"FILEVERSION {numbers}",
        f"PRODUCTVERSION {numbers}",
        "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK",
        "FILEFLAGS 0",
        "FILEOS VOS_NT_WINDOWS32",
        "FILETYPE VFT_APP",
        "FILESUBTYPE VFT2_UNKNOWN",
        "BEGIN",
        '    BLOCK "StringFileInfo"',
        "    BEGIN",
        '        BLOCK "040904B0"',
        "        BEGIN",
        *value_lines,
        "        END",
        "    END",
        '    BLOCK "VarFileInfo"',
        "    BEGIN",
        '        VALUE "Translation", 0x0409, 1200',
        "    END",
        "END",
    ])


def manifest(version, program, description):
    return f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Brindlecast.{program}" version="{version}"
                    processorArchitecture="amd64"/>
  <description>{description}</description>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>
      <longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>
    </windowsSettings>
  </application>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
</assembly>
"""


def png_chunks(data, where):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ResourceError(f"{where}: not a PNG file")
    position = 8
    while position + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        yield kind, data[position + 8:position + 8 + length]
        position += 12 + length


def unfilter(raw, width, height, pixel_bytes):
    stride = width * pixel_bytes
    rows, previous, position = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[position], bytearray(raw[position + 1:position + 1 + stride])
        position += 1 + stride
        for i in range(stride):
            left = line[i - pixel_bytes] if i >= pixel_bytes else 0
            up = previous[i]
            up_left = previous[i - pixel_bytes] if i >= pixel_bytes else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                nearest = min((abs(p - left), 0, left), (abs(p - up), 1, up),
                              (abs(p - up_left), 2, up_left))[2]
                line[i] = (line[i] + nearest) & 0xFF
        rows.append(bytes(line))
        previous = line
    return rows


def read_png_rgba(path):
    """Rows of (red, green, blue, alpha) from an 8-bit palette, RGB or RGBA PNG."""
    where = str(path)
    header, palette, alpha, compressed = None, b"", b"", b""
    for kind, body in png_chunks(path.read_bytes(), where):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise ResourceError(f"{where}: no PNG header")
    width, height, depth, colour_type, _, _, interlace = header
    pixel_bytes = {3: 1, 2: 3, 6: 4}.get(colour_type)
    if depth != 8 or pixel_bytes is None or interlace:
        raise ResourceError(f"{where}: only 8-bit palette, RGB or RGBA PNGs without interlace")
    rows = unfilter(zlib.decompress(compressed), width, height, pixel_bytes)
    pixels = []
    for row in rows:
        line = []
        for x in range(width):
            if colour_type == 3:
                index = row[x]
                rgb = tuple(palette[3 * index:3 * index + 3])
                line.append(rgb + (alpha[index] if index < len(alpha) else 255,))
            elif colour_type == 2:
                line.append(tuple(row[3 * x:3 * x + 3]) + (255,))
            else:
                line.append(tuple(row[4 * x:4 * x + 4]))
        pixels.append(line)
    return width, height, pixels


def icon_image(width, height, pixels):
    """One icon image as Windows keeps it: a 32-bit bottom-up DIB, then the 1-bit mask."""
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colour + bytes(mask)


def icon_file(images):
    """An .ico file of (width, height, image) entries."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for width, height, image in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image),
                               offset)
        bodies += image
        offset += len(image)
    return directory + entries + bodies


def resource_script(version, program, description, console):
    parts = [
        "// Written by make_windows_resources.py from resources/; edit those files instead.",
        "#pragma code_page(65001)",
        "#include <windows.h>",
        "",
        "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
        "",
        f"CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST {rc_string(program + '.manifest')}",
        f"{ICON_ID} ICON {rc_string(program + '.ico')}",
        "",
    ]
    for number in [] if console else DIALOGS:
        path = HERE / "dialog" / f"{number}.json"
        try:
            parts += [dialog_script(read_json(path), str(path)), ""]
        except (KeyError, TypeError, ValueError) as error:
            raise ResourceError(f"{path}: malformed template ({error!r})") from error
    if not console:
        parts += [string_table_script(read_json(HERE / "string" / "table.json")), ""]
    parts += [version_script(version, program, description), ""]
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--output-dir", required=True, type=pathlib.Path)
    parser.add_argument("--console", action="store_true",
                        help="a console program: no dialog templates or string table")
    arguments = parser.parse_args()
    try:
        script = resource_script(arguments.version, arguments.program, arguments.description,
                                 arguments.console)
        images = [read_png_rgba(HERE / "icon" / str(ICON_ID) / f"{size}.png")
                  for size in ICON_SIZES]
        icon = icon_file([(width, height, icon_image(width, height, pixels))
                          for width, height, pixels in images])
        output = arguments.output_dir
        output.mkdir(parents=True, exist_ok=True)
        (output / f"{arguments.program}.rc").write_text(script, encoding="utf-8")
        (output / f"{arguments.program}.ico").write_bytes(icon)
        (output / f"{arguments.program}.manifest").write_text(
            manifest(arguments.version, arguments.program, arguments.description),
            encoding="utf-8")
    except (ResourceError, OSError) as error:
        print(f"make_windows_resources.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
