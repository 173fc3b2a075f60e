#pragma once

#include <cstddef>
#include <cstdint>

#include "send/check/check_report.h"
#include "send/check/finding_list.h"
#include "send/check/line_checker.h"

namespace check {

// Checks Motorola S-records: each line is 'S', a type digit, a byte count and that many
// bytes in hexadecimal (address, data, checksum), and the records fit together (count
// records, termination record). Fills the summary as it goes.
class SRecordChecker : public LineChecker {
  public:
    SRecordChecker(FindingList& findings, SRecordSummary& summary)
        : findings_(findings), summary_(summary) {}

    void Line(const char* bytes, std::size_t length, std::uint64_t number) override;
    void Finish() override;

  private:
    struct Record;

    bool IsRecordStart(const char* bytes, std::uint64_t number);
    bool Decode(const char* bytes, std::size_t length, std::uint64_t number, Record& record);
    bool HasKnownType(const char* bytes, std::size_t length, std::uint64_t number, Record& record);
    bool HasItsLength(const char* bytes, std::size_t length, std::uint64_t number);
    void CheckSum(const char* bytes, std::uint64_t number, const Record& record);
    void Apply(const Record& record, std::uint64_t number);
    void ApplyData(const Record& record, std::uint64_t number);
    void ApplyCount(const Record& record, std::uint64_t number);
    void ApplyTermination(const Record& record, std::uint64_t number);
    void WarnAfterTermination(std::uint64_t number);

    FindingList& findings_;
    SRecordSummary& summary_;
    bool sawRecord_ = false;
    bool terminated_ = false;
    std::uint64_t dataRecords_ = 0;
    unsigned widestDataType_ = 0;  // 0 before the first data record
    unsigned dataTypesSeen_ = 0;   // bit n for Sn
};

}  // namespace check
