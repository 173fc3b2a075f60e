// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/byte_text.h"

#include <cstdio>

namespace check {

namespace {

// Turns bytes and numbers into printable ASCII for messages, with HexText as the fallback for
// bytes that have no printable form. Bytes are made unsigned first: where char is signed, 0xE9
// would otherwise widen to a negative number and print as FFFFFFFFFFFFFFE9.
bool Printable(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

std::string ByteText(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    switch (value) {
        case ' ':
            return "a space";
        case '\t':
            return "a tab";
        case '\r':
            return "a carriage return (CR)";
        case '\0':
            return "a NUL byte";
    }
    if (Printable(value)) return std::string("'") + byte + "'";
    return "byte 0x" + HexText(value, 2);
}

std::string PrintableText(const char* bytes, std::size_t length, std::size_t limit) {
    std::string text;
    // The limit counts bytes taken, not characters written: an unprintable byte uses up one of it
    // but adds four characters, such as \x01.
    for (std::size_t i = 0; i < length && i < limit; ++i) {
        const auto value = static_cast<unsigned char>(bytes[i]);
        if (value == '"' || value == '\\') {
            text += '\\';
            text += bytes[i];
        } else if (Printable(value)) {
            text += bytes[i];
        } else {
            text += "\\x" + HexText(value, 2);
        }
    }
    if (length > limit) text += "...";
    return text;
}

std::string HexText(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace check
