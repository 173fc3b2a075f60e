// SPDX-License-Identifier: GPL-3.0-or-later
// A file large enough to be checked on several threads gets the report the calling thread
// alone makes of it, whatever lies at the ends of the pieces the threads take: findings in
// the same order with the same lines, columns and counts, the same error limit, the same
// summary, and every byte seen by the observer in file order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "platform/shared_source.h"
#include "send/check/check_source.h"
#include "send/check/report_text.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Record;

constexpr std::uint32_t kSeed = 20261219;
// Comfortably past the size from which a file is split.
constexpr std::size_t kFileBytes = check::kParallelFromBytes + check::kParallelFromBytes / 8;

// Every record line is 78 bytes and CR LF, so that with a buffer of 80 * kLinesPerPiece + 10
// bytes each piece holds kLinesPerPiece of them, and a line of more than 10 bytes after them
// starts the next piece: the faults in the rows below sit on the lines either side of a
// piece's end.
constexpr std::size_t kLinesPerPiece = 50;
constexpr std::size_t kAlignedBuffer = 80 * kLinesPerPiece + 10;

// 32 data bytes at 32 * index, so that every record has addresses of its own.
std::string DataRecord(std::uint64_t index) {
    const std::uint64_t address = index * 32;
    std::string body;
    for (int shift = 24; shift >= 0; shift -= 8)
        body += testing_support::HexByteText(static_cast<unsigned>(address >> shift));
    for (int i = 0; i < 32; ++i) body += testing_support::HexByteText((index * 7 + i * 13) & 0xFF);
    return Record(3, body);
}

// Lines of S3 records up to kFileBytes, with fault(line) in place of the record where it
// gives a text (line counts from 1).
std::string RecordsWith(const std::function<std::string(std::uint64_t)>& fault) {
    std::string text;
    for (std::uint64_t line = 1; text.size() < kFileBytes; ++line) {
        const std::string replaced = fault(line);
        text += replaced.empty() ? DataRecord(line) + "\r\n" : replaced;
    }
    return text;
}

bool NearPieceEnd(std::uint64_t line) {
    const std::uint64_t offset = line % kLinesPerPiece;
    return offset <= 1 || offset == kLinesPerPiece - 1;
}

// A line of the same length as a record, damaged in one of several ways.
std::string DamagedRecord(std::uint64_t line, std::mt19937& random) {
    std::string record = DataRecord(line);
    switch (random() % 9) {
        case 0:
            record[record.size() - 1] = record[record.size() - 1] == '0' ? '1' : '0';
            break;
        case 1:
            record[20] = 'e';  // lower-case hex: a warning
            break;
        case 2:
            record[0] = 's';
            break;
        case 3:
            record[1] = '4';
            break;
        case 4:
            record[30] = '\r';
            break;
        case 5:
            record.back() = ' ';
            break;
        case 6:
            return std::string(78, ' ') + "\r\n";  // an empty line
        case 7:
            record.replace(0, 3, "\xEF\xBB\xBF");  // a byte-order mark, but not the file's first
            break;
        default:
            return "S1030000FC" + std::string(68, ' ') + "\r\n";  // white space at the end
    }
    return record + "\r\n";
}

struct ParallelCase {
    const char* name;
    std::function<std::string()> text;
    std::size_t errorLimit;
    const char* verdict;  // the one-thread verdict, so that the row holds what it is for
};

void PrintTo(const ParallelCase& row, std::ostream* out) { *out << row.name; }

std::vector<ParallelCase> Cases() {
    return {
        {"FaultsOnEitherSideOfEachPieceEnd",
         [] {
             std::mt19937 random(kSeed);
             return RecordsWith([&](std::uint64_t line) {
                 return NearPieceEnd(line) && random() % 3 == 0 ? DamagedRecord(line, random)
                                                                : std::string();
             });
         },
         20, "firmware.hex: refused: 258 errors, 73 warnings"},
        {"ErrorLimitReachedManyPiecesIn",
         [] {
             return RecordsWith([](std::uint64_t line) {
                 if (line % 97 == 0 && line < 97 * 30) return std::string("S1030000FF\r\n");
                 if (line % 131 == 0) return std::string("S1030000fc\r\n");
                 return std::string();
             });
         },
         20, "firmware.hex: refused: 29 errors, 113 warnings"},
        {"ASmallErrorLimit",
         [] {
             return RecordsWith([](std::uint64_t line) {
                 return line % 51 == 0 ? std::string("S1030000FF\r\n") : std::string();
             });
         },
         3, "firmware.hex: refused: 294 errors"},
        {"HeaderCountAndTerminationRecordsInPlace",
         [] {
             std::uint64_t records = 0;
             std::string text = Record(0, "0000414243") + "\n" + RecordsWith([&](std::uint64_t) {
                                    ++records;
                                    return std::string();
                                });
             const std::string count = testing_support::HexByteText(records >> 8) +
                                       testing_support::HexByteText(records & 0xFF);
             return text + Record(5, count) + "\n" + Record(7, "00000100") + "\n";
         },
         20, "firmware.hex: can be sent"},
        {"RecordsOfEveryKindAfterATerminationRecord",
         [] {
             return RecordsWith([](std::uint64_t line) {
                 if (line == 3 * kLinesPerPiece) return Record(7, "00000200") + "\r\n";
                 if (line % 400 == 0) return Record(0, "00004142") + "\r\n";
                 if (line % 410 == 0) return Record(5, "0001") + "\r\n";
                 if (line % 420 == 0) return Record(9, "0000") + "\r\n";
                 return std::string();
             });
         },
         20, "firmware.hex: refused: 14652 errors, 70 warnings"},
        {"CountRecordsFirstInAPieceRightAndWrong",
         [] {
             return RecordsWith([](std::uint64_t line) {
                 // 500 data records before the first, 1000 but one before the second.
                 if (line == 10 * kLinesPerPiece + 1) return Record(6, "0001F4") + "\r\n";
                 if (line == 20 * kLinesPerPiece + 1) return Record(6, "000001") + "\r\n";
                 return std::string();
             });
         },
         20, "firmware.hex: refused: 1 error"},
        {"TerminationRecordFirstInAPiece",
         [] {
             return RecordsWith([](std::uint64_t line) {
                 if (line == kLinesPerPiece + 1) return Record(8, "000000") + "\r\n";
                 return std::string();
             });
         },
         20, "firmware.hex: refused: 14696 errors"},
        {"HeaderRecordsInSeveralPieces",
         [] {
             std::string text(30000, '\n');
             text += Record(0, "00004142") + "\n";
             return text + RecordsWith([](std::uint64_t line) {
                        if (line == 3 * kLinesPerPiece + 1 || line == 7000)
                            return Record(0, "00004142") + "\r\n";
                        return std::string();
                    }) +
                    Record(7, "00000000") + "\n";
         },
         20, "firmware.hex: refused: 2 errors, 30000 warnings"},
        // Ended by a count record, as srec_cat ends a file without a start address.
        {"AddressesGivenAgainInOtherPieces",
         [] {
             std::uint64_t records = 0;
             std::string text = RecordsWith([&](std::uint64_t line) {
                 ++records;
                 if (line == 20 * kLinesPerPiece) return DataRecord(5) + "\r\n";
                 if (line == 20 * kLinesPerPiece + 1) return DataRecord(5) + "\r\n";
                 if (line == 9000) return Record(3, "000000C0FF") + "\r\n";
                 return std::string();
             });
             return text +
                    Record(6, "00" + testing_support::HexByteText(records >> 8) +
                                  testing_support::HexByteText(records & 0xFF)) +
                    "\n";
         },
         20, "firmware.hex: refused: 1 error, 2 warnings"},
        {"IntelHexAfterManyEmptyLines",
         [] {
             std::string text(30000, '\n');
             while (text.size() < kFileBytes)
                 text += ":10010000214601360121470136007EFE09D2190140\n";
             return text;
         },
         20, "firmware.hex: refused: 1 error"},
        {"ByteOrderMarkFirst",
         [] { return "\xEF\xBB\xBF" + RecordsWith([](std::uint64_t) { return std::string(); }); },
         20, "firmware.hex: refused: 1 error"},
        {"NulByteFarInAndALongLastLine",
         [] {
             std::string text = RecordsWith([](std::uint64_t line) {
                 if (line == 9000) return std::string("S1030000\0FC\r\n", 13);
                 return line % 700 == 0 ? std::string("S1030000FF\r\n") : std::string();
             });
             return text + std::string(150000, 'A');
         },
         20, "firmware.hex: refused: 1 error"},
        {"LinesLongerThanAnyBufferAndNoLastLineEnd",
         [] {
             std::string text = RecordsWith([](std::uint64_t line) {
                 if (line == 2000) return "S1" + std::string(150000, 'A') + "\r\n";
                 if (line == 4000) return std::string(200000, 'F') + "\r\r\n";
                 return std::string();
             });
             return text + "S9030000FC\r";
         },
         20, "firmware.hex: refused: 3 errors"},
    };
}

// Everything a report holds, one fact a line, for a readable difference.
std::string Everything(const check::CheckReport& report) {
    std::ostringstream text;
    for (const std::string& line : check::FindingLines(report)) text << line << "\n";
    for (const check::Finding& finding : report.findings)
        text << "finding " << (finding.severity == check::Severity::Error ? "E " : "W ")
             << finding.line << ":" << finding.column << " x" << finding.occurrences << "\n";
    text << "errors " << report.errorCount << ", warnings " << report.warningCount << ", lines "
         << report.lines << ", bytes " << report.bytes << ", line ends " << report.lineFeeds
         << " with CR " << report.crLineFeeds << "\n";
    for (const std::string& line : check::SummaryLines(report)) text << line << "\n";
    const check::SRecordSummary& records = report.records;
    for (std::size_t type = 0; type < records.recordsByType.size(); ++type)
        text << "S" << type << " " << records.recordsByType[type] << "\n";
    text << "addresses " << records.lowestAddress.value_or(~0ull) << " to "
         << records.highestAddress.value_or(~0ull) << " in " << records.addressBytes
         << " bytes, start " << records.startAddress.value_or(~0u) << " in "
         << records.startAddressBytes << ", header " << records.header.value_or("(none)") << "\n";
    text << check::VerdictLine(report) << "\n";
    return text.str();
}

class ParallelCheckTest : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelCheckTest, SameReportAsOneThread) {
    const ParallelCase& row = GetParam();
    const std::string bytes = row.text();
    const testing_support::TempDir dir;
    const std::string path = dir.Write("firmware.hex", bytes);
    for (const std::size_t bufferSize : {kAlignedBuffer, std::size_t{70001}}) {
        check::CheckOptions options;
        options.bufferSize = bufferSize;
        options.errorLimit = row.errorLimit;
        options.threads = 1;
        const check::CheckReport reference =
            testing_support::CheckFile(path, "firmware.hex", engine::FileKind::Flash, options);
        ASSERT_EQ(check::VerdictLine(reference), row.verdict);
        for (const unsigned threads : {2u, 3u, 8u}) {
            SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", " + std::to_string(threads) +
                         " threads");
            options.threads = threads;
            {
                const auto source = platform::OpenSharedSource(path);
                ASSERT_EQ(check::CheckThreads(*source, engine::FileKind::Flash, options), threads);
            }
            std::string observed;
            options.observer = [&](const char* at, std::size_t count) {
                observed.append(at, count);
            };
            const check::CheckReport report =
                testing_support::CheckFile(path, "firmware.hex", engine::FileKind::Flash, options);
            options.observer = nullptr;
            EXPECT_EQ(Everything(report), Everything(reference));
            EXPECT_TRUE(observed == bytes) << "the observer saw other bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelCheckTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ParallelCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
