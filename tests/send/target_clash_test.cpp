// SPDX-License-Identifier: GPL-3.0-or-later
// Targets that clash, judged before a byte goes anywhere: one given twice under any of its
// names, and line settings asked of a target that is no serial line; and which targets are
// held by one program at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "send/s_records.h"
#include "send/send_process.h"
#include "support/holding_process.h"
#include "support/pseudo_terminal.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"

namespace {

using testing_support::HoldingProcess;
using testing_support::PseudoTerminal;
using testing_support::ReadAll;
using testing_support::RunSend;
using testing_support::TempDir;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether the device's side of the line got any byte.
bool LineGotAnything(const PseudoTerminal& line) {
    char byte = 0;
    return ::read(line.Master(), &byte, 1) > 0;
}

class TargetClash : public ::testing::Test {
  protected:
    TempDir dir_;
    const std::string source_ = dir_.Write("main.hex", testing_support::SRecordFile(20));
    const std::string file_ = dir_.Write("device.bin", "");
    PseudoTerminal line_;
    const std::string lineTarget_ = line_.SlavePath() + ":";
};

TEST_F(TargetClash, AUsageErrorAboutAnyTargetSendsNothingToAny) {
    const std::string link = dir_.File("link.bin");
    ASSERT_EQ(::symlink(file_.c_str(), link.c_str()), 0);
    const testing_support::RefusingPort nobody;
    const std::string port = std::to_string(nobody.Port());
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--baud", "115200", source_, lineTarget_, file_ + ":"},
         "\"" + file_ + "\" is not a serial line"},
        {{"--expect", "OK", source_, lineTarget_, file_ + ":"},
         "\"" + file_ + "\" is not a serial line"},
        {{source_, lineTarget_, file_ + ":", lineTarget_},
         "\"" + lineTarget_ + "\" is given twice"},
        {{source_, lineTarget_, file_ + ":", link + ":"},
         "\"" + file_ + ":\" and \"" + link + ":\" are the same target"},
        {{"--port", port, source_, lineTarget_, "127.0.0.1", "127.0.0.1"},
         "\"127.0.0.1\" is given twice"},
    };
    for (const Case& c : cases) {
        const auto outcome = RunSend(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.says << "\n" << outcome.err;
        EXPECT_TRUE(Has(outcome.err, c.says)) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, "Nothing was sent.")) << outcome.err;
        EXPECT_FALSE(LineGotAnything(line_)) << c.says;
        EXPECT_EQ(ReadAll(file_), "") << c.says;
    }
}

// What another run holds, as a run holds what it sends to: a port stays its own, a file or
// /dev/null is shared.
TEST_F(TargetClash, OnlyPortsAreHeldByOneRunAtATime) {
    struct Case {
        std::string path;
        int status;
    };
    const std::vector<Case> cases = {
        {"/dev/null", 0},
        {file_, 0},
        {line_.SlavePath(), 1},
    };
    for (const Case& c : cases) {
        const HoldingProcess otherRun(c.path, "other-run", HoldingProcess::Hold::FlockExclusive);
        const auto outcome = RunSend({source_, c.path + ":"});
        EXPECT_EQ(outcome.status, c.status) << c.path << "\n" << outcome.err;
        if (c.status == 0) continue;
        EXPECT_TRUE(Has(outcome.err, "It is held by process " + std::to_string(otherRun.Pid()) +
                                         " (other-run)."))
            << outcome.err;
    }
}

}  // namespace
