// SPDX-License-Identifier: GPL-3.0-or-later
// A transfer that meets a limit of the process, the file size limit or the number of
// threads, reports it as the failure it is: the program never ends by a signal and no
// stray exception leaves the procedure.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "platform/sockets_init.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using engine::TransferProcedure;
using testing_support::QuickSettings;
using testing_support::RecordingUi;

// Runs in a child process, because the limit holds for the whole process and a signal would end
// the test program with it. The 8-byte header and the 18-byte S0 record end at byte 26, below the
// limit of 64, while the 102-byte line would end at 128. So the write that fails is that of a
// line, whose error escapes as a FileError; a failed header would be shown as a message instead.
TEST(ResourceLimit, WritingPastTheFileSizeLimitIsADiskFullErrorNotASignal) {
    testing_support::TempDir dir;
    const std::string device = dir.Write("device.bin", "");
    const std::string source = dir.Write("main.hex", std::string(100, 'S') + "\r\n");
    const int status = testing_support::RunInChild([&] {
        if (!platform::InitSockets()) return 3;
        const rlimit small{64, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 4;
        RecordingUi ui;
        try {
            TransferProcedure(QuickSettings()).Run(device + ":", source, ui);
        } catch (const platform::FileError& error) {
            return error.Cause() == platform::FileErrorCause::DiskFull ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "-1: ended by a signal; 1: reported as sent; 2: another cause";
}

// RLIMIT_NPROC counts threads too, but a privileged user is exempt from it, hence the unprivileged
// run. The target is a name and not a numeric address, so it has to be looked up. The empty file
// text draws no message, since connecting comes first and the run ends there.
TEST(ResourceLimit, NoThreadLeftForTheNameLookupIsAConnectErrorAndDoneComesBack) {
    const int status = testing_support::RunUnprivileged([] {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 4;
        RecordingUi ui;
        try {
            TransferProcedure(QuickSettings()).Run("localhost", "", ui);
        } catch (...) {
            return 2;
        }
        const std::vector<std::string> expected = {
            "EnableDone(0)", "EnableGo(0)", "SetProgress(0)",
            "ShowMessage(owned, Socket error from connect:\nNo buffer space is available. The "
            "socket cannot be created.)",
            "EnableDone(1)"};
        return ui.calls == expected ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "2: an exception escaped; 1: other calls on the window";
}

}  // namespace
