// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/repeated_address_check.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "send/check/byte_text.h"
#include "send/check/hex_digits.h"
#include "send/check/line_scanner.h"

namespace check {

namespace {

// Finds data records that give an address already given, in at most two passes over the source.
// The first pass merges the address span of each data record into one set of ranges and collects
// what was already covered in a second set. If that second set is empty, the source is not read
// again. Otherwise the second pass keeps the last byte given for each repeated address and
// compares each record with it, so memory follows the repeated bytes and not the file size. The
// limits on ranges and bytes are checked before the byte store is built.
constexpr std::size_t kAddressColumn = 5;

// Address ranges that do not touch: start -> end, just past the last byte.
using Ranges = std::map<std::uint64_t, std::uint64_t>;

// Points into the line it was read from, so it is valid only while that line's buffer is, which
// here means during the callback.
struct DataRecord {
    std::uint64_t address = 0;
    const char* digits = nullptr;  // of the data bytes
    std::uint64_t bytes = 0;

    unsigned Byte(std::uint64_t at) const { return HexByte(digits + 2 * (at - address)); }
};

// The count covers address, data and checksum. S1 with count 05 has 2 address bytes and so 5 - 2 -
// 1 = 2 data bytes, whose digits start at offset 8, and the line needs at least 4 + 2 * 5 = 14
// characters.
bool ReadDataRecord(const char* line, std::size_t length, DataRecord& record) {
    if (length < 4 || line[0] != 'S' || line[1] < '1' || line[1] > '3') return false;
    const unsigned addressBytes = static_cast<unsigned>(line[1] - '0') + 1;
    const unsigned count = HexByte(line + 2);
    // Keeps the subtraction for the data bytes from wrapping below zero, and keeps the digit reads
    // inside the line.
    if (count < addressBytes + 1 || length < 4 + 2 * std::size_t{count}) return false;
    record.address = 0;
    for (unsigned i = 0; i < addressBytes; ++i)
        record.address = record.address << 8 | HexByte(line + 4 + 2 * i);
    record.digits = line + 4 + 2 * addressBytes;
    record.bytes = count - addressBytes - 1;
    // A record without data gives no address; passing it on would put an empty range into the
    // maps.
    return record.bytes > 0;
}

// The first range that holds or touches begin, or the first after it.
Ranges::iterator FirstReaching(Ranges& ranges, std::uint64_t begin) {
    // Ranges are disjoint and sorted, so of those starting at or before begin only the nearest can
    // reach it.
    auto at = ranges.upper_bound(begin);
    if (at != ranges.begin() && std::prev(at)->second >= begin) --at;
    return at;
}

// Adds [begin, end) to ranges, and to overlaps what ranges held of it already.
void Cover(Ranges& ranges, std::uint64_t begin, std::uint64_t end, Ranges* overlaps) {
    auto at = FirstReaching(ranges, begin);
    std::uint64_t first = begin;
    std::uint64_t last = end;
    // The comparison includes end so that ranges which only touch are joined too, which keeps a
    // file in address order at a single range. With 0-16 and 32-48 held, adding 8-40 reports 8-16
    // and 32-40 as overlaps and leaves 0-48.
    while (at != ranges.end() && at->first <= end) {
        const std::uint64_t from = std::max(at->first, begin);
        const std::uint64_t to = std::min(at->second, end);
        // Clipped to the new span, not to the growing merged one. Touching ranges give from == to
        // and add nothing. The null argument ends the recursion after one level.
        if (overlaps != nullptr && from < to) Cover(*overlaps, from, to, nullptr);
        first = std::min(first, at->first);
        last = std::max(last, at->second);
        at = ranges.erase(at);
    }
    ranges.emplace_hint(at, first, last);
}

// Calls each(record, number) for every data record of the file.
template <typename Each>
class DataRecordSink : public LineSink {
  public:
    DataRecordSink(Each& each, const std::function<void()>& beforeRead)
        : each_(each), beforeRead_(beforeRead) {}
    // After each read, so before the next one.
    void Bytes(const char*, std::size_t) override {
        if (beforeRead_) beforeRead_();
    }
    void Line(const char* bytes, std::size_t length, std::uint64_t number) override {
        DataRecord record;
        if (ReadDataRecord(bytes, length, record)) each_(record, number);
    }

  private:
    Each& each_;
    const std::function<void()>& beforeRead_;
};

template <typename Each>
void EachDataRecord(platform::ByteSource& source, std::size_t bufferSize,
                    const std::function<void()>& beforeRead, Each each) {
    // The sink's hook runs only after a read, so the first read needs its own call here.
    if (beforeRead) beforeRead();
    DataRecordSink<Each> sink(each, beforeRead);
    (void)ScanLines(source, bufferSize, sink);
}

// The bytes last given for each address of the ranges given more than once.
class RepeatedBytes {
  public:
    // Lays the ranges end to end in one array. Ranges 10-14 and 20-22 get offsets 0 and 4, and the
    // array holds 6 bytes.
    explicit RepeatedBytes(const Ranges& repeated) {
        std::uint64_t offset = 0;
        for (const auto& [begin, end] : repeated) {
            offsets_.emplace(begin, Span{end, offset});
            offset += end - begin;
        }
        values_.resize(offset);
        given_.resize(offset);
    }

    struct Verdict {
        bool repeated = false;
        bool differs = false;
        std::uint64_t address = 0;  // the first that differs
        unsigned before = 0;
        unsigned now = 0;
    };

    Verdict Take(const DataRecord& record) {
        Verdict verdict;
        const std::uint64_t end = record.address + record.bytes;
        // The range before may begin ahead of the record and still reach into it. If it ends
        // earlier, from is not below to and the inner loop does nothing.
        auto at = offsets_.upper_bound(record.address);
        if (at != offsets_.begin()) --at;
        for (; at != offsets_.end() && at->first < end; ++at) {
            const std::uint64_t from = std::max(at->first, record.address);
            const std::uint64_t to = std::min(at->second.end, end);
            for (std::uint64_t address = from; address < to; ++address)
                Give(at->second.offset + (address - at->first), address, record.Byte(address),
                     verdict);
        }
        return verdict;
    }

  private:
    struct Span {
        std::uint64_t end;
        std::uint64_t offset;  // of its first byte in values_
    };

    // The first time an address comes up its value is only stored. Later ones are compared with
    // the latest value, not the first, and then replace it. Addresses arrive in ascending order,
    // so the verdict keeps the lowest one that differs.
    void Give(std::uint64_t index, std::uint64_t address, unsigned value, Verdict& verdict) {
        if (given_[index]) {
            verdict.repeated = true;
            if (values_[index] != value && !verdict.differs) {
                verdict.differs = true;
                verdict.address = address;
                verdict.before = values_[index];
                verdict.now = value;
            }
        }
        given_[index] = true;
        values_[index] = static_cast<std::uint8_t>(value);
    }

    std::map<std::uint64_t, Span> offsets_;
    std::vector<std::uint8_t> values_;
    std::vector<bool> given_;
};

std::uint64_t Size(const Ranges& ranges) {
    std::uint64_t bytes = 0;
    for (const auto& [begin, end] : ranges) bytes += end - begin;
    return bytes;
}

}  // namespace

void CheckRepeatedAddresses(platform::ByteSource& source, std::size_t bufferSize,
                            unsigned addressBytes, FindingList& findings,
                            const std::function<void()>& beforeRead) {
    Ranges given;
    Ranges repeated;
    bool tooScattered = false;
    EachDataRecord(source, bufferSize, beforeRead, [&](const DataRecord& record, std::uint64_t) {
        // Past the limit the scan still runs to the end of the file, but the maps stop growing.
        if (tooScattered) return;
        Cover(given, record.address, record.address + record.bytes, &repeated);
        tooScattered = given.size() > kMostRanges || repeated.size() > kMostRanges;
    });
    // Few ranges can still hold many bytes, so the total is checked as well, before anything of
    // that size is allocated.
    if (tooScattered || Size(repeated) > kMostRepeatedBytes) {
        findings.Error(0, 0, [] {
            return std::string(
                "the data records give addresses out of order and over again across too many "
                "places to compare what each gives");
        });
        return;
    }
    if (repeated.empty()) return;
    RepeatedBytes bytes(repeated);
    const int digits = 2 * static_cast<int>(addressBytes);
    EachDataRecord(
        source, bufferSize, beforeRead, [&](const DataRecord& record, std::uint64_t number) {
            const RepeatedBytes::Verdict verdict = bytes.Take(record);
            if (verdict.differs) {
                // One finding a record, and a difference outranks a plain repeat. The column is
                // that of the first address digit, after the S, the type digit and two count
                // digits.
                findings.Error(number, kAddressColumn, [&] {
                    return "address " + HexText(verdict.address, digits) +
                           " is given again with other data: " + HexText(verdict.before, 2) +
                           " before, " + HexText(verdict.now, 2) +
                           " here; a loader would keep only the last";
                });
            } else if (verdict.repeated) {
                findings.Warning(WarningKind::RepeatedData, number, kAddressColumn,
                                 "addresses given again with the same data");
            }
        });
}

}  // namespace check
