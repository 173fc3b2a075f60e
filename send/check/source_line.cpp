// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/source_line.h"

#include <cstring>

namespace check {

namespace {

bool StartsWithByteOrderMark(const char* bytes, std::size_t length) {
    return length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
}

}  // namespace

void CheckSourceLine(FindingList& findings, LineChecker& checker, const char* bytes,
                     std::size_t length, std::uint64_t number, bool firstOfFile) {
    if (findings.Closed()) return;
    // Editors that save UTF-8 with a byte-order mark put it before the first line, where
    // the device would get it as part of that line.
    if (firstOfFile && StartsWithByteOrderMark(bytes, length)) {
        findings.RefuseWhole(number, 1,
                             "the file starts with a UTF-8 byte-order mark (bytes EF BB BF), "
                             "which would reach the device; save the file without it");
        return;
    }
    checker.Line(bytes, length, number);
}

}  // namespace check
