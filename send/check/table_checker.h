// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "send/check/check_report.h"
#include "send/check/finding_list.h"
#include "send/check/line_checker.h"

namespace check {

// Checks an Altera table: decimal values 0 to 255 separated by commas, with white space
// (spaces, tabs, line ends) anywhere between them. The table is a list that may run across
// lines, so a line may end with its comma and the next line go on with a value; a comma
// after the very last value, and empty lines, are allowed as in a C initialiser list.
class TableChecker : public LineChecker {
  public:
    TableChecker(FindingList& findings, TableSummary& summary)
        : findings_(findings), summary_(summary) {}

    void Line(const char* bytes, std::size_t length, std::uint64_t number) override;
    void Finish() override;

  private:
    void Comma(std::uint64_t number, std::size_t column);
    void Value(const char* bytes, std::size_t length, std::uint64_t number, std::size_t column);

    FindingList& findings_;
    TableSummary& summary_;
    bool expectValue_ = true;
    bool sawValue_ = false;
};

}  // namespace check
