// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usb_target_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/file_error.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::DeviceWaitReason;
using platform::FileError;
using platform::FileErrorCause;
using platform::PortInfo;
using Clock = std::chrono::steady_clock;

// Checks waiting for a USB target with a lister that makes adapters appear after a set time, so
// nothing has to be plugged in. WaitForUsbTarget gets the target, a time limit, a callback for its
// notices and the lister, and returns a device path or throws a FileError. One test follows a wait
// that succeeds, the other tells errors that waiting cannot cure from a port that is merely
// absent.
PortInfo Adapter(const std::string& path, const std::string& serial) {
    PortInfo port;
    port.devicePath = path;
    port.vendorId = "0403";
    port.productId = "6001";
    port.serialNumber = serial;
    return port;
}

// The machine's ports as a test plugs adapters in: none until plugIn has passed.
platform::PortLister PluggedInAfter(std::chrono::milliseconds plugIn, std::vector<PortInfo> ports) {
    // Time runs from the making of the lister, not from its first call. The closure keeps its own
    // copies, so it can be called after this function has returned.
    const auto start = Clock::now();
    return [=] { return Clock::now() - start >= plugIn ? ports : std::vector<PortInfo>{}; };
}

TEST(UsbTargetWait, WaitsForAMatchingPortToBePluggedInAndReturnsItsPath) {
    testing_support::TempDir dir;
    const std::string node = dir.Write("ttyUSB0", "");
    std::vector<std::pair<std::string, DeviceWaitReason>> reports;
    const std::string path = platform::WaitForUsbTarget(
        "usb:0403:6001:A1", 10s,
        [&](const std::string& what, DeviceWaitReason reason) {
            // The port "other" has the right ids but the wrong serial number, and no file is
            // created for it, so the wait must not settle for it.
            reports.emplace_back(what, reason);
        },
        {}, PluggedInAfter(300ms, {Adapter(dir.File("other"), "B2"), Adapter(node, "A1")}));
    EXPECT_EQ(path, node);
    // Exactly one notice is expected, however often the ports are listed during the wait, and it
    // carries the target as it was typed.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, DeviceWaitReason>>{
                           {"usb:0403:6001:A1", DeviceWaitReason::Appear}}));
}

TEST(UsbTargetWait, FailsAtOnceForAnAmbiguousOrMalformedTargetAndAtTheBoundForAnAbsentOne) {
    testing_support::TempDir dir;
    // With no delay both adapters are present from the first call.
    const auto twoAdapters =
        PluggedInAfter(0ms, {Adapter(dir.Write("a", ""), "A1"), Adapter(dir.Write("b", ""), "B2")});
    struct Case {
        const char* target;
        FileErrorCause cause;
        // Whether the error may come only after the whole time limit.
        bool waits;
    };
    // Both adapters share the ids, so the target without a serial number is ambiguous and more
    // time would not help. C3 belongs to neither, but could still be plugged in.
    for (const Case& row : {Case{"usb:0403:6001", FileErrorCause::BadPath, false},
                            Case{"usb:0403", FileErrorCause::BadPath, false},
                            Case{"usb:0403:6001:C3", FileErrorCause::FileNotFound, true}}) {
        SCOPED_TRACE(row.target);
        const auto start = Clock::now();
        try {
            (void)platform::WaitForUsbTarget(row.target, 300ms, {}, {}, twoAdapters);
            ADD_FAILURE() << "found a port";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), row.cause);
            if (row.waits) {
                EXPECT_EQ(error.Description(), std::string("\"") + row.target +
                                                   "\" was not found.\nIt did not appear within "
                                                   "0.3 seconds.");
            }
        }
        const auto waited = Clock::now() - start;
        // Checks both directions: an absent port uses up the full 300 ms, and the other two
        // targets fail before it.
        EXPECT_EQ(waited >= 300ms, row.waits);
        // The limit is generous so that a loaded machine does not fail the test.
        EXPECT_LT(waited, 2s);
    }
}

}  // namespace
