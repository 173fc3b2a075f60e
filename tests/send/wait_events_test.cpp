// SPDX-License-Identifier: GPL-3.0-or-later
// --wait sleeps until the system tells of a change, with nothing that wakes it now and then
// to look again: each change that makes the device usable, and Ctrl-C, must wake it at once.
// The wait is far longer than each case may take, so that a change it missed shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "send/error_pipe.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "support/temp_dir.h"

namespace {

struct WaitCase {
    const char* name;
    const char* device;  // in the test's directory
    // Brings the device about once the program waits.
    std::function<void(const testing_support::TempDir&, testing_support::SendProcess&)> change;
    int status;
};

const WaitCase kCases[] = {
    {"Appears", "later.bin",
     [](const testing_support::TempDir& dir, testing_support::SendProcess&) {
         dir.Write("later.bin", "");
     },
     0},
    {"AppearsInADirectoryMadeLater", "adapter/port0",
     [](const testing_support::TempDir& dir, testing_support::SendProcess&) {
         std::filesystem::create_directory(dir.File("adapter"));
         dir.Write("adapter/port0", "");
     },
     0},
    {"AppearsAsALink", "by-id-link",
     [](const testing_support::TempDir& dir, testing_support::SendProcess&) {
         std::filesystem::create_symlink(dir.Write("ttyUSB0", ""), dir.File("by-id-link"));
     },
     0},
    {"MovedIntoPlace", "moved.bin",
     [](const testing_support::TempDir& dir, testing_support::SendProcess&) {
         std::filesystem::rename(dir.Write("staging.bin", ""), dir.File("moved.bin"));
     },
     0},
    {"CtrlC", "never.bin",
     [](const testing_support::TempDir&, testing_support::SendProcess& send) {
         send.Signal(SIGINT);
     },
     130},
};

class WaitEvents : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitEvents, WakeTheWaitAtOnce) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(4));
    testing_support::ErrorPipe errors;
    testing_support::SendProcess send({"--wait", "600", source, dir.File(GetParam().device) + ":"},
                                      errors.WriteEnd());
    errors.CloseWriteEnd();
    ASSERT_TRUE(errors.WaitFor("to appear"));
    GetParam().change(dir, send);
    const auto outcome = send.Wait(std::chrono::seconds(60));
    EXPECT_TRUE(outcome.finishedInTime);
    EXPECT_EQ(outcome.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Changes, WaitEvents, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WaitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
