// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace check {

// Every byte's meaning as a hexadecimal digit: its value in the low four bits, kLowerCase
// added for a to f, or kNotHex. A table keeps the per-byte work of the check to one load.
inline constexpr std::uint8_t kNotHex = 0x80;
inline constexpr std::uint8_t kLowerCase = 0x10;

constexpr std::array<std::uint8_t, 256> MakeHexDigitTable() {
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= '0' && byte <= '9') {
            table[byte] = static_cast<std::uint8_t>(byte - '0');
        } else if (byte >= 'A' && byte <= 'F') {
            table[byte] = static_cast<std::uint8_t>(byte - 'A' + 10);
        } else if (byte >= 'a' && byte <= 'f') {
            table[byte] = static_cast<std::uint8_t>((byte - 'a' + 10) | kLowerCase);
        } else {
            table[byte] = kNotHex;
        }
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> kHexDigitTable = MakeHexDigitTable();

inline std::uint8_t HexDigit(char c) { return kHexDigitTable[static_cast<unsigned char>(c)]; }

// The byte that two hexadecimal digits spell; both must be digits.
inline unsigned HexByte(const char* digits) {
    return static_cast<unsigned>((HexDigit(digits[0]) & 0x0F) << 4 | (HexDigit(digits[1]) & 0x0F));
}

}  // namespace check
