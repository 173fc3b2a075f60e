// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/table_checker.h"

#include <algorithm>
#include <string>

#include "send/check/byte_text.h"

namespace check {

namespace {

// Splits each line into commas and runs of other non-blank bytes, and checks that the two
// alternate and that each run is a number up to 255. Line finds the pieces and hands them to Comma
// and Value, which share expectValue_ and sawValue_. Both flags live on from line to line, so
// lines must come in file order, and Finish comes last to report a table without a value.
constexpr std::size_t kShownValueBytes = 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TableChecker::Line(const char* bytes, std::size_t length, std::uint64_t number) {
    std::size_t i = 0;
    while (i < length) {
        if (IsBlank(bytes[i])) {
            ++i;
        } else if (bytes[i] == ',') {
            Comma(number, i + 1);
            ++i;
        } else {
            const std::size_t start = i;
            while (i < length && !IsBlank(bytes[i]) && bytes[i] != ',') ++i;
            Value(bytes + start, i - start, number, start + 1);
        }
    }
}

void TableChecker::Comma(std::uint64_t number, std::size_t column) {
    if (expectValue_) {
        findings_.Error(number, column, [&] {
            return std::string(sawValue_ ? "a value belongs between two commas"
                                         : "a comma before the first value");
        });
    }
    expectValue_ = true;
}

void TableChecker::Value(const char* bytes, std::size_t length, std::uint64_t number,
                         std::size_t column) {
    if (!expectValue_) {
        findings_.Error(number, column,
                        [] { return std::string("a comma belongs between two values"); });
    }
    // Set before the digits are checked, so a malformed value still fills its place and the comma
    // after it draws no second error.
    expectValue_ = false;
    sawValue_ = true;
    const char* notDigit = std::find_if_not(bytes, bytes + length, IsDigit);
    if (notDigit != bytes + length) {
        const std::size_t at = static_cast<std::size_t>(notDigit - bytes);
        // A stray carriage return is reported at its own column, other bad bytes at the start of
        // the value: for "1\r2" starting at column 5 the finding says 6.
        findings_.Error(number, column + (*notDigit == '\r' ? at : 0), [&] {
            if (*notDigit == '\r') return std::string(kLoneCarriageReturn);
            return "\"" + PrintableText(bytes, length, kShownValueBytes) +
                   "\" is not a decimal integer 0 to 255";
        });
        return;
    }
    unsigned value = 0;
    // The cap at 256 keeps a long run of digits from overflowing: 9999 goes 9, 99, 256, 256.
    for (const char* digit = bytes; digit != bytes + length; ++digit)
        value = std::min(value * 10 + static_cast<unsigned>(*digit - '0'), 256u);
    if (value > 255) {
        findings_.Error(number, column, [&] {
            return PrintableText(bytes, length, kShownValueBytes) + " is more than 255";
        });
        return;
    }
    ++summary_.values;
}

void TableChecker::Finish() {
    if (findings_.HasErrors() || sawValue_) return;
    findings_.Error(0, 0, [] {
        return std::string(
            "no values: the device would get no data, only the stream's header "
            "and terminator");
    });
}

}  // namespace check
