// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "send/check/check_report.h"

namespace check {

// The kinds of warning; each is kept once, where it first applies, and counted after that.
enum class WarningKind { EmptyLine, LowerCaseHex, RecordAfterTermination, RepeatedData, kCount };

// Collects the findings of one check, keeping the first errors up to a limit. A strict list
// takes every warning as an error of the same words, on each line it applies to.
class FindingList {
  public:
    explicit FindingList(std::size_t errorLimit, bool strict = false)
        : errorLimit_(errorLimit), strict_(strict) {
        warningAt_.fill(kNotSeen);
    }

    // message is called only when the error is kept, so that a file of a million bad lines
    // costs no million messages.
    template <typename MakeMessage>
    void Error(std::uint64_t line, std::size_t column, MakeMessage message) {
        if (closed_) return;
        ++errorCount_;
        if (shownErrors_ >= errorLimit_) return;
        ++shownErrors_;
        findings_.push_back({Severity::Error, line, column, message(), 1});
    }

    void Warning(WarningKind kind, std::uint64_t line, std::size_t column, const char* message);

    // Refuses the file for what it is as a whole (not a text file, another format): this
    // one error replaces every finding so far, and nothing after it is taken.
    void RefuseWhole(std::uint64_t line, std::size_t column, std::string message);

    // Takes in, after its own, the findings of a list that collected those of the lines after
    // its own, numbered from 1 there: they become lines lineOffset + 1 on. The result is the
    // one list that would have collected them all.
    void Append(const FindingList& later, std::uint64_t lineOffset);

    bool Closed() const { return closed_; }
    bool HasErrors() const { return errorCount_ > 0; }

    // Hands the findings over in file order, those about the whole file last.
    void MoveInto(CheckReport& report);

  private:
    static constexpr std::size_t kNotSeen = static_cast<std::size_t>(-1);

    std::size_t errorLimit_;
    bool strict_;
    std::vector<Finding> findings_;
    std::uint64_t errorCount_ = 0;
    std::size_t shownErrors_ = 0;
    std::uint64_t warningCount_ = 0;
    // Where each kind of warning sits in findings_.
    std::array<std::size_t, static_cast<std::size_t>(WarningKind::kCount)> warningAt_;
    bool closed_ = false;
};

}  // namespace check
