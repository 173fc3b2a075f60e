// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/path_text.h"

#include "platform/file_error.h"

namespace platform {

namespace {

// The path as it can be shown, its NUL bytes written out.
std::string Printable(const std::string& path) {
    std::string shown;
    for (const char c : path) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

}  // namespace

void RequireWholePath(const std::string& path) {
    if (path.find('\0') == std::string::npos) return;
    throw FileError(FileErrorCause::BadPath, Printable(path), 0,
                    "It contains a NUL character, which no path can hold.");
}

}  // namespace platform
