// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "send/check/check_report.h"
#include "send/check/finding_list.h"
#include "send/check/line_checker.h"

namespace check {

// Checks Motorola S-records: each line is 'S', a type digit, a byte count and that many
// bytes in hexadecimal (address, data, checksum), and the records fit together (count
// records, termination record). Fills the summary as it goes.
class SRecordChecker : public LineChecker {
  public:
    // Where the lines a checker takes begin: at the start of the file, or somewhere after it.
    // A checker that starts after it guesses what came before: records, but no data and no
    // termination record. CanFollow tells afterwards whether the guess made a difference.
    enum class Start { FileStart, MidFile };

    SRecordChecker(FindingList& findings, SRecordSummary& summary, Start start = Start::FileStart)
        : findings_(findings),
          summary_(summary),
          guessed_(start == Start::MidFile),
          sawRecord_(guessed_) {}

    void Line(const char* bytes, std::size_t length, std::uint64_t number) override;
    void Finish() override;

    // Whether every data record starts past the last byte of those before it, so that no
    // address can have been given twice; otherwise RepeatedAddressCheck has to look.
    bool Ascending() const { return ascending_; }

    // Whether this checker, started MidFile, found in its lines exactly what it would have
    // found after the lines before has taken.
    bool CanFollow(const SRecordChecker& before) const;
    // Adds to what this checker has seen what later found in the lines that follow them;
    // later.CanFollow(*this) must hold. later's findings are not part of this.
    void Absorb(const SRecordChecker& later);

  private:
    struct Record;

    bool IsRecordStart(const char* bytes, std::uint64_t number);
    bool Decode(const char* bytes, std::size_t length, std::uint64_t number, Record& record);
    bool HasKnownType(const char* bytes, std::size_t length, std::uint64_t number, Record& record);
    bool HasItsLength(const char* bytes, std::size_t length, std::uint64_t number);
    void CheckSum(const char* bytes, std::uint64_t number, const Record& record);
    void Apply(const Record& record, std::uint64_t number, bool first);
    void ApplyHeader(const Record& record, std::uint64_t number, bool first);
    void ApplyData(const Record& record, std::uint64_t number);
    void ApplyCount(const Record& record, std::uint64_t number);
    void ApplyTermination(const Record& record, std::uint64_t number);
    void WarnAfterTermination(std::uint64_t number);

    FindingList& findings_;
    SRecordSummary& summary_;
    bool guessed_;
    bool sawRecord_;
    bool terminated_ = false;
    std::uint64_t dataRecords_ = 0;
    unsigned widestDataType_ = 0;  // 0 before the first data record
    bool endsWithCount_ = false;   // the last whole record is a count record that is right
    std::optional<std::uint64_t> firstAddress_;  // of the first data byte
    bool ascending_ = true;
    // What the lines of this checker alone held, for CanFollow.
    bool recordHere_ = false;   // a line that should be a record
    char firstRecordByte_ = 0;  // the first byte of the first such line
    bool appliedHere_ = false;  // a whole record
    bool countHere_ = false;    // a whole count record
    bool headerHere_ = false;   // a whole header record
};

}  // namespace check
