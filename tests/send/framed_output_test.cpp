// SPDX-License-Identifier: GPL-3.0-or-later
// The framed stream through --output, byte for byte, for a real S-record file that objcopy
// made from an ELF program: the lines the device gets are judged by srec_cmp, an independent
// reader of the format, to hold the same data as the file.
#include <gtest/gtest.h>

#include <string>

#include "send/check/peer_tool.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadAll;
using testing_support::RunSend;
using testing_support::RunTool;
using testing_support::StreamFor;
using testing_support::TempDir;

class FramedOutput : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(RunTool({"objcopy", "-O", "srec", "/bin/true", source_}).exitStatus, 0);
        ASSERT_GT(ReadAll(source_).size(), 10'000u);
    }

    TempDir dir_;
    const std::string source_ = dir_.File("true.hex");
};

TEST_F(FramedOutput, ARealSRecordFileArrivesFramedAndHoldsTheSameData) {
    // An existing longer file must end up holding the stream and nothing else.
    const std::string output = dir_.Write("out.bin", std::string(500'000, 'x'));
    const auto outcome = RunSend({"-o", output, source_});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string stream = ReadAll(output);
    ASSERT_EQ(stream, StreamFor(ReadAll(source_), true));

    // Without the header and the terminator, what remains is S-records the reader takes.
    const std::string& header = testing_support::kFlashHeader;
    const std::string& terminator = testing_support::kTerminator;
    ASSERT_EQ(stream.compare(0, header.size(), header), 0);
    const std::string lines =
        dir_.Write("lines.hex",
                   stream.substr(header.size(), stream.size() - header.size() - terminator.size()));
    const auto judged = RunTool({"srec_cmp", source_, lines});
    EXPECT_EQ(judged.exitStatus, 0) << judged.output;
}

TEST_F(FramedOutput, AnExistingLongerFileAsATargetHoldsTheStreamAndNothingElse) {
    const std::string target = dir_.Write("image.bin", std::string(500'000, 'x'));
    const auto outcome = RunSend({source_, target + ":"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadAll(target), StreamFor(ReadAll(source_), true));
}

TEST_F(FramedOutput, StandardOutputGetsTheSameBytesAsAFile) {
    const auto toFile = RunSend({"--output", dir_.File("new.bin"), source_});
    const auto toStandardOutput = RunSend({"-o", "-", source_});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    ASSERT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
    EXPECT_EQ(toStandardOutput.out, ReadAll(dir_.File("new.bin")));
}

TEST_F(FramedOutput, AnAlteraTableGetsItsOwnHeaderAndNoS0Record) {
    const std::string table = "12, 0, 255,\n7,8,9,\r\n 100 ,1\n";
    const std::string source = dir_.Write("logic.ttf", table);
    const auto outcome = RunSend({"-o", "-", source});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, StreamFor(table, false));
}

}  // namespace
