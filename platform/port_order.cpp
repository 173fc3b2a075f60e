// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_order.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

namespace {

// Sorts ports in place by kind, then by device path with runs of digits compared as numbers. The
// comparison walks both paths together and stops at the first difference. Ports that compare equal
// keep their incoming order, since the sort is stable.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Compares runs of digits by their value and everything else byte by byte.
bool NaturallyBefore(const std::string& left, const std::string& right) {
    size_t i = 0;
    size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (IsDigit(left[i]) && IsDigit(right[j])) {
            const size_t leftEnd = left.find_first_not_of("0123456789", i);
            const size_t rightEnd = right.find_first_not_of("0123456789", j);
            const std::string leftRun = left.substr(i, leftEnd - i);
            const std::string rightRun = right.substr(j, rightEnd - j);
            // Leading zeros are dropped, so "007" becomes "7". A run of zeros alone finds no other
            // digit, and min() turns that into an empty string. The values stay text, so a long
            // run cannot overflow.
            const auto leftValue =
                leftRun.substr(std::min(leftRun.find_first_not_of('0'), leftRun.size()));
            const auto rightValue =
                rightRun.substr(std::min(rightRun.find_first_not_of('0'), rightRun.size()));
            // Without leading zeros the longer run is the larger number: for ttyS2 and ttyS10 the
            // lengths are 1 and 2, so ttyS2 goes first.
            if (leftValue.size() != rightValue.size()) return leftValue.size() < rightValue.size();
            if (leftValue != rightValue) return leftValue < rightValue;
            // Runs of equal value may differ in length, as "01" and "1" do, so each side moves on
            // by its own end.
            i = leftEnd == std::string::npos ? left.size() : leftEnd;
            j = rightEnd == std::string::npos ? right.size() : rightEnd;
            continue;
        }
        if (left[i] != right[j]) return left[i] < right[j];
        ++i;
        ++j;
    }
    // One path has run out: "ttyS" goes before "ttyS1". When both have, 0 < 0 is false, as a
    // sort's comparison must be for equal items.
    return left.size() - i < right.size() - j;
}

}  // namespace

void SortPorts(std::vector<PortInfo>& ports) {
    std::stable_sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) {
        if (a.kind != b.kind) return a.kind == PortKind::Serial;
        return NaturallyBefore(a.devicePath, b.devicePath);
    });
}

}  // namespace platform
