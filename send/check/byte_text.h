// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace check {

// A byte as a message shows it: 'G' when printable, otherwise by name or number, such as
// "a carriage return (CR)" or "byte 0x01".
std::string ByteText(char byte);

// Up to limit bytes of text with every unprintable byte, quote and backslash escaped as in
// C (\xNN, \", \\), and "..." after a cut.
std::string PrintableText(const char* bytes, std::size_t length, std::size_t limit);

// What is said of a CR that does not end a line, wherever one is found.
inline constexpr char kLoneCarriageReturn[] =
    "a carriage return (CR) inside the line: only LF ends a line, so the CR would reach the "
    "device as part of it";

// A number in upper-case hexadecimal with at least digits digits.
std::string HexText(std::uint64_t value, int digits);

}  // namespace check
