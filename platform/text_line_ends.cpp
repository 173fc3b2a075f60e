// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_line_ends.h"

namespace platform {

// Copies the text and puts a CR before each LF that lacks one, so "a\nb\r\n" becomes "a\r\nb\r\n".
std::string WithCrLfLineEnds(std::string_view text) {
    std::string converted;
    // Leaves room for one added CR per 32 bytes; shorter lines just make the string grow.
    converted.reserve(text.size() + text.size() / 32);
    char previous = '\0';
    for (const char c : text) {
        if (c == '\n' && previous != '\r') converted += '\r';
        converted += c;
        previous = c;
    }
    return converted;
}

}  // namespace platform
