// SPDX-License-Identifier: GPL-3.0-or-later
// The engine sending to an existing file on Windows: the stream arrives byte for byte, under
// any name the file has.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/file_error.h"
#include "support/engine_send.h"
#include "support/expected_stream.h"
#include "support/temp_folder.h"

namespace {

using testing_support::AlteraStream;
using testing_support::FlashStream;
using testing_support::ReadFileBytes;
using testing_support::SendToLocalTarget;
using testing_support::TempFolder;

// Line ends of every kind, a lone CR kept in its line, a NUL byte, a last line without an
// end; each line reaches the device closed by CR LF.
const char kSourceBytes[] =
    "S00F000068656C6C6F202020202000003C\nS1130000\r\nA\rB\nS9\0X\r\nS9030000FC";
const char kBodyBytes[] =
    "S00F000068656C6C6F202020202000003C\r\nS1130000\r\nA\rB\r\nS9\0X\r\nS9030000FC\r\n";
const std::string kSource(kSourceBytes, sizeof kSourceBytes - 1);
const std::string kBody(kBodyBytes, sizeof kBodyBytes - 1);

struct Names {
    const char* label;
    const char* source;
    const char* device;
};

void PrintTo(const Names& names, std::ostream* out) { *out << names.label; }

class FileTransfer : public testing::TestWithParam<Names> {};

TEST_P(FileTransfer, AnExistingLongerFileHoldsTheStreamAndNothingAfterIt) {
    TempFolder folder;
    for (const bool flash : {true, false}) {
        const std::string source =
            folder.Write(std::string(GetParam().source) + (flash ? ".hex" : ".ttf"), kSource);
        // Longer than the stream: an old tail after it would read as part of the image.
        const std::string device = folder.Write(GetParam().device, std::string(300, '~'));
        EXPECT_EQ(SendToLocalTarget(device + ":", source), 5u);
        const std::string stream = flash ? FlashStream(kBody) : AlteraStream(kBody);
        EXPECT_EQ(ReadFileBytes(device), stream) << (flash ? "flash" : "altera");
        EXPECT_EQ(ReadFileBytes(source), kSource) << "the source changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileTransfer,
    testing::Values(Names{"Ascii", "main", "device.bin"},
                    Names{"Accented",
                          "r\xC3\xBC"
                          "ckweg-\xC3\xA9t\xC3\xA9",
                          "ger\xC3\xA4t.bin"},
                    Names{"GreekAndCjk", "\xCE\xA9mega-\xE5\x9B\xBA\xE4\xBB\xB6",
                          "\xE8\xA3\x85\xE7\xBD\xAE \xCE\xB4.bin"}),
    [](const testing::TestParamInfo<Names>& info) { return std::string(info.param.label); });

TEST(FileTransferRefusal, TheSourceAsItsOwnTargetIsRefusedByAnyNameBeforeAByteIsWritten) {
    TempFolder folder;
    const std::string source = folder.Write("Main.hex", kSource);
    const std::string upper = folder.File("MAIN.HEX");
    for (const std::string& target : {source, upper}) {
        EXPECT_THROW(SendToLocalTarget(target + ":", source), std::invalid_argument) << target;
        EXPECT_EQ(ReadFileBytes(source), kSource);
    }
}

}  // namespace
