// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/s_record_checker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "send/check/byte_text.h"
#include "send/check/hex_digits.h"

namespace check {

namespace {

enum class Role { Header, Data, Count, Termination, Reserved };

struct TypeRule {
    unsigned addressBytes;
    Role role;
};

// Indexed by the digit after 'S'.
constexpr TypeRule kTypes[10] = {
    {2, Role::Header},      {2, Role::Data},        {3, Role::Data},  {4, Role::Data},
    {0, Role::Reserved},    {2, Role::Count},       {3, Role::Count}, {4, Role::Termination},
    {3, Role::Termination}, {2, Role::Termination},
};

constexpr std::size_t kCountColumn = 3;
constexpr std::size_t kAddressColumn = 5;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool AllBlank(const char* bytes, std::size_t length) {
    return std::all_of(bytes, bytes + length, IsBlank);
}

std::uint64_t LastAddress(unsigned addressBytes) {
    return (std::uint64_t{1} << (8 * addressBytes)) - 1;
}

std::string TypeName(unsigned type) { return "S" + std::to_string(type); }

std::string CountText(unsigned count) { return HexText(count, 2); }

std::string HeaderText(const char* digits, std::size_t dataBytes) {
    std::string bytes;
    for (std::size_t i = 0; i < dataBytes; ++i)
        bytes.push_back(static_cast<char>(HexByte(digits + 2 * i)));
    // Headers are often padded with NUL bytes; the padding is no part of the text.
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return PrintableText(bytes.data(), bytes.size(), bytes.size());
}

std::size_t FirstLowerCaseColumn(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if ((HexDigit(bytes[i]) & (kNotHex | kLowerCase)) == kLowerCase) return i + 1;
    return 1;
}

// Sixteen bytes in one register where the machine has one (GCC and Clang vector types; other
// machines get the same arithmetic lane by lane).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Lanes8 = std::uint16_t __attribute__((vector_size(16)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

// Sixteen bytes as upper-case hex digits: their values, and in bad all bits of every lane
// whose byte is no such digit.
Bytes16 SixteenDigits(const char* bytes, Bytes16& bad) {
    Bytes16 text;
    std::memcpy(&text, bytes, sizeof text);
    const Bytes16 digit = text - '0';
    const Bytes16 letter = text - 'A';
    const auto isDigit = reinterpret_cast<Bytes16>(digit < 10);
    const auto isLetter = reinterpret_cast<Bytes16>(letter < 6);
    bad |= ~(isDigit | isLetter);
    return (digit & isDigit) | ((letter + 10) & isLetter);
}

// The sum of the eight 16-bit lanes.
unsigned LaneSum(Lanes8 lanes) {
    const auto words = reinterpret_cast<Words2>(lanes);
    const std::uint64_t four = words[0] + words[1];
    return static_cast<unsigned>((four * 0x0001000100010001) >> 48);
}

// The common case in one pass: exactly the hex digits the byte count asks for, all upper
// case, with a right checksum. Anything else, short records too, goes the careful way,
// which says what is wrong.
bool IsPlainRecord(const char* bytes, std::size_t length) {
    if (length < 18 || length % 2 != 0) return false;
    const std::uint8_t high = HexDigit(bytes[2]);
    const std::uint8_t low = HexDigit(bytes[3]);
    if (((high | low) & (kNotHex | kLowerCase)) != 0) return false;
    if (length != 4 + 2 * std::size_t{static_cast<unsigned>(high << 4 | low)}) return false;
    // From the count on, a byte's first digit sits at an even offset: the low byte of each
    // 16-bit lane, the second digit its high byte. (On a big-endian machine the two swap, the
    // sum comes out wrong, and every record goes the careful way: slower, but as right.)
    Bytes16 bad{};
    Lanes8 firstDigits{};
    Lanes8 secondDigits{};
    const auto add = [&](Bytes16 values) {
        const auto pairs = reinterpret_cast<Lanes8>(values);
        firstDigits += pairs & 0xFF;
        secondDigits += pairs >> 8;
    };
    const std::size_t blocks = (length - 2) / 16;
    for (std::size_t block = 0; block < blocks; ++block)
        add(SixteenDigits(bytes + 2 + 16 * block, bad));
    // The rest, read as the last sixteen bytes of the line with those counted already masked off.
    if (const std::size_t rest = (length - 2) % 16; rest > 0) {
        static constexpr Bytes16 kLane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const auto fresh = reinterpret_cast<Bytes16>(kLane >= static_cast<std::uint8_t>(16 - rest));
        Bytes16 lastBad{};
        add(SixteenDigits(bytes + length - 16, lastBad) & fresh);
        bad |= lastBad & fresh;
    }
    const auto badWords = reinterpret_cast<Words2>(bad);
    const unsigned sum = (LaneSum(firstDigits) << 4) + LaneSum(secondDigits);
    return (badWords[0] | badWords[1]) == 0 && sum % 256 == 0xFF;
}

}  // namespace

struct SRecordChecker::Record {
    unsigned type = 10;  // none yet
    unsigned count = 0;
    std::uint32_t address = 0;
    const char* data = nullptr;  // the hex digits of the data bytes
    std::size_t dataBytes = 0;
};

void SRecordChecker::Line(const char* bytes, std::size_t length, std::uint64_t number) {
    if (length == 0 || (IsBlank(bytes[0]) && AllBlank(bytes, length))) {
        findings_.Warning(WarningKind::EmptyLine, number, 1, "empty line");
        return;
    }
    const bool first = !sawRecord_;
    if (!IsRecordStart(bytes, number)) return;
    Record record;
    if (Decode(bytes, length, number, record)) {
        Apply(record, number, first);
    } else if (record.type < 10 && kTypes[record.type].role == Role::Data) {
        // Still a data record, only a damaged one: a count record after it counts it.
        ++dataRecords_;
    }
}

bool SRecordChecker::IsRecordStart(const char* bytes, std::uint64_t number) {
    const bool first = !sawRecord_;
    sawRecord_ = true;
    if (!recordHere_) {
        recordHere_ = true;
        firstRecordByte_ = bytes[0];
    }
    if (bytes[0] == 'S') return true;
    if (first && bytes[0] == ':') {
        findings_.RefuseWhole(number, 1,
                              "this is Intel HEX, not S-record (its records start with ':'); "
                              "convert it first, for example: srec_cat in.hex -intel -o out.s19");
        return false;
    }
    findings_.Error(number, 1, [&] {
        if (IsBlank(bytes[0])) return std::string("white space before the record");
        if (bytes[0] == '\r') return std::string(kLoneCarriageReturn);
        if (bytes[0] == 's') return std::string("a record starts with an upper-case 'S', not 's'");
        return "a record starts with 'S', not " + ByteText(bytes[0]);
    });
    return false;
}

bool SRecordChecker::HasKnownType(const char* bytes, std::size_t length, std::uint64_t number,
                                  Record& record) {
    if (length < 2) {
        findings_.Error(number, 2, [] { return std::string("the record type is missing"); });
        return false;
    }
    if (bytes[1] < '0' || bytes[1] > '9') {
        findings_.Error(number, 2, [&] {
            if (bytes[1] == '\r') return std::string(kLoneCarriageReturn);
            return "the record type is a digit 0 to 9, not " + ByteText(bytes[1]);
        });
        return false;
    }
    record.type = static_cast<unsigned>(bytes[1] - '0');
    if (kTypes[record.type].role == Role::Reserved) {
        findings_.Error(number, 1, [] { return std::string("S4 is a reserved record type"); });
        return false;
    }
    return true;
}

bool SRecordChecker::Decode(const char* bytes, std::size_t length, std::uint64_t number,
                            Record& record) {
    if (!HasKnownType(bytes, length, number, record)) return false;
    const bool plain = IsPlainRecord(bytes, length);
    if (!plain && !HasItsLength(bytes, length, number)) return false;
    record.count = HexByte(bytes + 2);

    const TypeRule& rule = kTypes[record.type];
    const unsigned least = rule.addressBytes + 1;
    const bool variable = rule.role == Role::Header || rule.role == Role::Data;
    if (variable ? record.count < least : record.count != least) {
        findings_.Error(number, kCountColumn, [&] {
            const std::string needs = CountText(least) + " (" + std::to_string(rule.addressBytes) +
                                      " address bytes and the checksum)";
            return "the byte count of an " + TypeName(record.type) + " record is " +
                   (variable ? "at least " : "") + needs + ", not " + CountText(record.count);
        });
        return false;
    }
    const char* digits = bytes + 4;
    for (unsigned i = 0; i < rule.addressBytes; ++i, digits += 2)
        record.address = record.address << 8 | HexByte(digits);
    record.data = digits;
    record.dataBytes = record.count - least;
    if (!plain) CheckSum(bytes, number, record);
    return true;
}

void SRecordChecker::CheckSum(const char* bytes, std::uint64_t number, const Record& record) {
    const std::size_t checksumAt = 4 + 2 * std::size_t{record.count} - 2;
    unsigned sum = 0;
    for (std::size_t i = 2; i < checksumAt; i += 2) sum += HexByte(bytes + i);
    const unsigned checksum = HexByte(bytes + checksumAt);
    const unsigned expected = ~sum & 0xFF;
    if (checksum == expected) return;
    findings_.Error(number, checksumAt + 1, [&] {
        return "checksum is " + HexText(checksum, 2) + ", the record's bytes give " +
               HexText(expected, 2);
    });
}

// Whether the line holds exactly the hex digits its byte count asks for, then at most white
// space. Reports what is wrong otherwise, and the warnings the line earns.
bool SRecordChecker::HasItsLength(const char* bytes, std::size_t length, std::uint64_t number) {
    std::size_t end = 2;
    std::uint8_t seen = 0;
    while (end < length) {
        const std::uint8_t digit = HexDigit(bytes[end]);
        if (digit & kNotHex) break;
        seen |= digit;
        ++end;
    }
    const std::size_t digits = end - 2;
    const bool countKnown = digits >= 2;
    const std::size_t wanted = countKnown ? 2 + 2 * std::size_t{HexByte(bytes + 2)} : 0;
    if (!AllBlank(bytes + end, length - end) && (!countKnown || digits <= wanted)) {
        findings_.Error(number, end + 1, [&] {
            if (bytes[end] == '\r') return std::string(kLoneCarriageReturn);
            if (digits == wanted)
                return "unexpected " + ByteText(bytes[end]) + " after the checksum";
            return "a hex digit belongs here, not " + ByteText(bytes[end]);
        });
        return false;
    }
    if (!countKnown) {
        findings_.Error(number, end + 1,
                        [] { return std::string("the record ends before its byte count"); });
        return false;
    }
    if (digits != wanted) {
        findings_.Error(number, digits < wanted ? end + 1 : 2 + wanted + 1, [&] {
            return "the byte count " + CountText(HexByte(bytes + 2)) + " asks for " +
                   std::to_string(wanted - 2) + " hex digits after it, the record has " +
                   std::to_string(digits - 2);
        });
        return false;
    }
    if (seen & kLowerCase)
        findings_.Warning(WarningKind::LowerCaseHex, number, FirstLowerCaseColumn(bytes, end),
                          "lower-case hex digits");
    if (end < length)
        findings_.Error(number, end + 1, [] {
            return std::string(
                "white space after the checksum: it would reach the device as part of the record");
        });
    return true;
}

void SRecordChecker::Apply(const Record& record, std::uint64_t number, bool first) {
    appliedHere_ = true;
    endsWithCount_ = false;
    ++summary_.recordsByType[record.type];
    switch (kTypes[record.type].role) {
        case Role::Header:
            ApplyHeader(record, number, first);
            break;
        case Role::Data:
            ApplyData(record, number);
            break;
        case Role::Count:
            ApplyCount(record, number);
            break;
        case Role::Termination:
            ApplyTermination(record, number);
            break;
        case Role::Reserved:
            break;
    }
}

void SRecordChecker::ApplyHeader(const Record& record, std::uint64_t number, bool first) {
    headerHere_ = true;
    if (first) {
        summary_.header = HeaderText(record.data, record.dataBytes);
        return;
    }
    findings_.Error(number, 1, [&] {
        return std::string(summary_.header
                               ? "a second header record (S0): a file has one at most"
                               : "a header record (S0) after other records: the header comes "
                                 "first");
    });
}

void SRecordChecker::ApplyData(const Record& record, std::uint64_t number) {
    if (terminated_) {
        findings_.Error(number, 1, [] {
            return std::string(
                "a data record after the termination record: a loader stops at the "
                "termination record and would never write this data");
        });
    }
    ++dataRecords_;
    if (record.type > widestDataType_) {
        widestDataType_ = record.type;
        summary_.addressBytes = kTypes[record.type].addressBytes;
    }
    if (record.dataBytes == 0) return;
    const std::uint64_t last = std::uint64_t{record.address} + record.dataBytes - 1;
    const std::uint64_t reach = LastAddress(kTypes[record.type].addressBytes);
    if (last > reach) {
        findings_.Error(number, kAddressColumn, [&] {
            return "the data runs past " + HexText(reach, 2 * kTypes[record.type].addressBytes) +
                   ", the last address an " + TypeName(record.type) + " record reaches";
        });
    }
    summary_.dataBytes += record.dataBytes;
    if (!firstAddress_) firstAddress_ = record.address;
    if (summary_.highestAddress && record.address <= *summary_.highestAddress) ascending_ = false;
    if (!summary_.lowestAddress || record.address < *summary_.lowestAddress)
        summary_.lowestAddress = record.address;
    if (!summary_.highestAddress || last > *summary_.highestAddress) summary_.highestAddress = last;
}

void SRecordChecker::ApplyCount(const Record& record, std::uint64_t number) {
    countHere_ = true;
    if (terminated_) WarnAfterTermination(number);
    if (record.address == dataRecords_) {
        endsWithCount_ = true;
        return;
    }
    findings_.Error(number, kAddressColumn, [&] {
        std::string text = "the count record says " + std::to_string(record.address) +
                           " data records, the file has " + std::to_string(dataRecords_) +
                           " before it";
        if (dataRecords_ > LastAddress(kTypes[record.type].addressBytes))
            text += " (more than an " + TypeName(record.type) + " record can count)";
        return text;
    });
}

void SRecordChecker::ApplyTermination(const Record& record, std::uint64_t number) {
    if (terminated_) {
        WarnAfterTermination(number);
        return;
    }
    terminated_ = true;
    summary_.startAddress = record.address;
    // Any of the three may end data of any width: srec_cat writes the narrowest that holds
    // the start address, S8 after S1 data among them.
    summary_.startAddressBytes = kTypes[record.type].addressBytes;
}

void SRecordChecker::WarnAfterTermination(std::uint64_t number) {
    findings_.Warning(WarningKind::RecordAfterTermination, number, 1,
                      "a record after the termination record");
}

void SRecordChecker::Finish() {
    // A damaged line may well be the missing record: only a clean file is told it lacks one.
    if (findings_.HasErrors()) return;
    if (dataRecords_ == 0) {
        findings_.Error(0, 0, [] {
            return std::string(
                "no data records: the device would get no data, only the stream's "
                "header and terminator");
        });
        return;
    }
    // srec_cat ends a file whose input gave no start address with its count record instead.
    if (!terminated_ && !endsWithCount_) {
        findings_.Error(0, 0, [] {
            return std::string(
                "no termination record (S7, S8 or S9), and no count record (S5 or S6) at the "
                "end: the file looks cut short");
        });
    }
}

bool SRecordChecker::CanFollow(const SRecordChecker& before) const {
    // Only the first record of a file may tell Intel HEX.
    if (guessed_ && !before.sawRecord_ && firstRecordByte_ == ':') return false;
    // Every whole record reads whether the file has ended already.
    if (before.terminated_ && appliedHere_) return false;
    // A count record counts the data records before it; this checker knows only its own.
    if (before.dataRecords_ != 0 && countHere_) return false;
    // A header is right only as the file's first record, which a guess cannot tell.
    if (guessed_ && headerHere_) return false;
    return true;
}

void SRecordChecker::Absorb(const SRecordChecker& later) {
    const SRecordSummary& more = later.summary_;
    if (later.firstAddress_) {
        if (summary_.highestAddress && *later.firstAddress_ <= *summary_.highestAddress)
            ascending_ = false;
        if (!firstAddress_) firstAddress_ = later.firstAddress_;
    }
    ascending_ = ascending_ && later.ascending_;
    for (std::size_t type = 0; type < summary_.recordsByType.size(); ++type)
        summary_.recordsByType[type] += more.recordsByType[type];
    summary_.dataBytes += more.dataBytes;
    if (more.lowestAddress &&
        (!summary_.lowestAddress || *more.lowestAddress < *summary_.lowestAddress))
        summary_.lowestAddress = more.lowestAddress;
    if (more.highestAddress &&
        (!summary_.highestAddress || *more.highestAddress > *summary_.highestAddress))
        summary_.highestAddress = more.highestAddress;
    if (later.widestDataType_ > widestDataType_) {
        widestDataType_ = later.widestDataType_;
        summary_.addressBytes = more.addressBytes;
    }
    if (!terminated_ && later.terminated_) {
        terminated_ = true;
        summary_.startAddress = more.startAddress;
        summary_.startAddressBytes = more.startAddressBytes;
    }
    if (!summary_.header) summary_.header = more.header;
    if (later.appliedHere_) endsWithCount_ = later.endsWithCount_;
    sawRecord_ = sawRecord_ || later.recordHere_;
    dataRecords_ += later.dataRecords_;
}

}  // namespace check
