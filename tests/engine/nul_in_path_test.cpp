// SPDX-License-Identifier: GPL-3.0-or-later
// A NUL byte ends a path early for the system: a text with one must be refused as a bad
// path, never open the shorter name.
#include <gtest/gtest.h>

#include <string>

#include "engine/local_device_stream.h"
#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "platform/source_file.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using platform::FileError;
using platform::FileErrorCause;
using testing_support::ReadAll;
using testing_support::RecordingUi;
using testing_support::TempDir;

// Feeds paths with an embedded NUL to the device stream, the source file and a whole transfer. A
// bad target is thrown to the caller as a bad path, while a bad file text is shown to the user as
// a message. Each test also reads the device file afterwards, since a shortened name would have
// hit that very file.
std::string WithNul(const std::string& before, const std::string& after) {
    // The NUL is added by count, because a literal "\0" converted to a string would be empty.
    return before + std::string(1, '\0') + after;
}

// Gives None if nothing is thrown; an exception other than FileError passes through and fails the
// test.
template <typename Open>
FileErrorCause CauseOf(Open open) {
    try {
        open();
    } catch (const FileError& error) {
        return error.Cause();
    }
    return FileErrorCause::None;
}

TEST(NulInPath, IsABadPathAndTheNameBeforeItIsNeverOpened) {
    TempDir dir;
    const std::string device = dir.Write("device.bin", "untouched");
    const std::string source = dir.Write("main.hex", "S1\n");
    // "PRN" before the NUL would be the printer port.
    for (const std::string& target : {WithNul(device, ".other"), WithNul("PRN", "")}) {
        EXPECT_EQ(CauseOf([&] { engine::LocalDeviceStream::Open(target); }),
                  FileErrorCause::BadPath);
    }
    EXPECT_EQ(CauseOf([&] { platform::SourceFile file(WithNul(source, ".ttf")); }),
              FileErrorCause::BadPath);
    EXPECT_EQ(ReadAll(device), "untouched");
}

TEST(NulInPath, ATransferWithOneInTheTargetOpensAndWritesNothing) {
    TempDir dir;
    const std::string device = dir.Write("device.bin", "untouched");
    const std::string source = dir.Write("main.hex", "S1\n");
    // The two targets take different routes: the colon makes the first a local device, the second
    // has none and is a network host.
    for (const std::string& target : {WithNul(device, "x:"), WithNul("127.0.0.1", "x")}) {
        RecordingUi ui;
        EXPECT_EQ(
            CauseOf([&] {
                engine::TransferProcedure(testing_support::QuickSettings()).Run(target, source, ui);
            }),
            FileErrorCause::BadPath);
        // The error reaches the caller as an exception, so nothing may have been shown to the
        // user.
        EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_EQ(ReadAll(device), "untouched");
}

TEST(NulInPath, ATransferWithOneInTheFileTextSaysBadPathBeforeTheHeader) {
    TempDir dir;
    const std::string device = dir.Write("device.bin", "");
    const std::string source = dir.Write("main.hex", "S1\n");
    RecordingUi ui;
    engine::TransferProcedure(testing_support::QuickSettings())
        .Run(device + ":", WithNul(source, ".ttf"), ui);
    // Here Run returns normally and reports the failure as a message.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"File could not be opened \n3 (bad path)"});
    // The device file starts empty, so a single header byte would show.
    EXPECT_EQ(ReadAll(device), "") << "the header went out";
}

}  // namespace
