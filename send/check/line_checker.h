// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace check {

// Checks a file line by line, in file order, and reports to a FindingList.
class LineChecker {
  public:
    virtual ~LineChecker() = default;
    // One line without its line end; number counts from 1.
    virtual void Line(const char* bytes, std::size_t length, std::uint64_t number) = 0;
    // After the last line: what can only be said of the file as a whole.
    virtual void Finish() = 0;
};

}  // namespace check
