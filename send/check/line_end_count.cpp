// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/line_end_count.h"

#include <cstring>

namespace check {

namespace {

// Sixteen bytes in one register where the machine has one (GCC and Clang vector types).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

Bytes16 Load(const char* bytes) {
    Bytes16 lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

// Lanes that count 0 or 1 each, summed across.
std::uint64_t Sum(Bytes16 counts) {
    const auto words = reinterpret_cast<Words2>(counts);
    std::uint64_t total = 0;
    for (int word = 0; word < 2; ++word)
        for (int byte = 0; byte < 8; ++byte) total += (words[word] >> (8 * byte)) & 0xFF;
    return total;
}

}  // namespace

LineEnds CountLineEnds(const char* bytes, std::size_t count, char before) {
    LineEnds ends;
    if (count == 0) return ends;
    if (bytes[0] == '\n') {
        ++ends.lineFeeds;
        if (before == '\r') ++ends.carriageReturnLineFeeds;
    }
    // From the second byte on, so that the byte before each is in the text.
    std::size_t at = 1;
    while (count - at >= 16) {
        // Byte lanes count up to 255 before they are summed.
        Bytes16 feeds{};
        Bytes16 pairs{};
        for (int round = 0; round < 255 && count - at >= 16; ++round, at += 16) {
            const Bytes16 isFeed = reinterpret_cast<Bytes16>(Load(bytes + at) == '\n');
            const Bytes16 isReturn = reinterpret_cast<Bytes16>(Load(bytes + at - 1) == '\r');
            feeds -= isFeed;
            pairs -= isFeed & isReturn;
        }
        ends.lineFeeds += Sum(feeds);
        ends.carriageReturnLineFeeds += Sum(pairs);
    }
    for (; at < count; ++at) {
        if (bytes[at] != '\n') continue;
        ++ends.lineFeeds;
        if (bytes[at - 1] == '\r') ++ends.carriageReturnLineFeeds;
    }
    return ends;
}

}  // namespace check
