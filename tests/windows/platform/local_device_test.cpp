// SPDX-License-Identifier: GPL-3.0-or-later
// Local devices on Windows: what cannot be opened and why, exclusive use, what is no serial
// line, and writes that wait for a slow or stalled reader on a named pipe.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/local_device.h"
#include "platform/not_a_serial_line.h"
#include "platform/system_error_text.h"
#include "platform/win32/unique_handle.h"
#include "support/temp_folder.h"

namespace {

using platform::FileError;
using platform::FileErrorCause;
using platform::OpenLocalDevice;
using platform::UniqueHandle;
using platform::WaitLimits;
using std::chrono::milliseconds;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::Wide;

// Opens the device and closes it at once, so a name that opens is free again for the next check.
// None means that both steps succeeded; an exception other than FileError passes through and fails
// the calling test.
FileErrorCause CauseOfOpening(const std::string& name) {
    try {
        OpenLocalDevice(name, {})->Close();
    } catch (const FileError& error) {
        return error.Cause();
    }
    return FileErrorCause::None;
}

TEST(LocalDevice, RefusesWhatItCannotOpenWithTheMatchingCause) {
    TempFolder folder;
    const std::string missing = folder.File("missing.bin");
    struct Case {
        std::string name;
        FileErrorCause cause;
    };
    // The folder exists but cannot be opened as a file. The name with bytes FF FE is not valid
    // UTF-8. The explicit length 11 (6 + 1 + 4) keeps the null inside the next name; without it
    // the string would end at "device". The last row relies on the machine having no port COM200.
    const Case cases[] = {
        {missing, FileErrorCause::FileNotFound},
        {folder.File("no-folder\\device.bin"), FileErrorCause::BadPath},
        {folder.Path(), FileErrorCause::AccessDenied},
        {folder.File("\xFF\xFE.bin"), FileErrorCause::BadPath},
        {std::string("device\0.bin", 11), FileErrorCause::BadPath},
        {"COM200", FileErrorCause::FileNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(CauseOfOpening(c.name), c.cause) << c.name;
    EXPECT_EQ(ReadFileBytes(missing), "<missing>") << "a missing device was created";
}

TEST(LocalDevice, AnOpenDeviceIsRefusedToEveryOtherOpenerUntilItCloses) {
    TempFolder folder;
    const std::string path = folder.Write("device.bin", "");
    auto device = OpenLocalDevice(path, {});
    // Both attempts share reading and writing, so it is the device's own share mode that turns
    // them away, for reading as well as for writing.
    for (const DWORD access : {DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
        UniqueHandle other(::CreateFileW(Wide(path).c_str(), access,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_FALSE(other) << "opened for access " << access;
        // This reads the error CreateFileW left behind, so no other system call may come between
        // the two.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(CauseOfOpening(path), FileErrorCause::SharingViolation);
    device->Close();
    EXPECT_EQ(CauseOfOpening(path), FileErrorCause::None);
}

TEST(LocalDevice, AFileAnotherProgramHasOpenIsASharingViolationThatSaysWhatToDo) {
    TempFolder folder;
    const std::string path = folder.Write("device.bin", "kept");
    // This handle shares reading only, which rules out an opener that wants to write. It stays
    // open to the end of the test; the final content check can still read the file beside it.
    const UniqueHandle reader(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
    ASSERT_TRUE(reader);
    try {
        OpenLocalDevice(path, {});
        FAIL() << "opened a file another program reads";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::SharingViolation);
        EXPECT_EQ(error.ErrorNumber(), ERROR_SHARING_VIOLATION);
        // The expected message takes its system text from the same function, so the comparison
        // does not depend on that function's wording.
        const std::string text = platform::SystemErrorText(ERROR_SHARING_VIOLATION);
        EXPECT_EQ(error.Description(),
                  "A sharing violation occurred while accessing \"" + path +
                      "\": another program has it open.\nSystem error: " + text +
                      ".\nClose it in the program that has it open, then try again.");
    }
    // A refused open must not have truncated the file either.
    EXPECT_EQ(ReadFileBytes(path), "kept");
}

TEST(LocalDevice, LineSettingsOrAnswersAskedOfWhatIsNoSerialLineAreRefusedUnwritten) {
    TempFolder folder;
    const std::string path = folder.Write("device.bin", "kept");
    // Each settings object changes a single field, so a case shows that this one request is enough
    // for a refusal.
    platform::SerialSettings baud;
    baud.baud = 9600;
    platform::SerialSettings stopBits;
    stopBits.stopBits = 2;
    struct Case {
        std::string name;
        platform::SerialSettings line;
        bool readsAnswers;
    };
    // The second row leaves the line settings at their defaults and only asks for answers. The
    // third uses NUL, which is a character device but still no serial line.
    const Case cases[] = {{path, baud, false}, {path, {}, true}, {"NUL", stopBits, false}};
    for (const Case& c : cases)
        EXPECT_THROW(OpenLocalDevice(c.name, {}, c.line, c.readsAnswers), platform::NotASerialLine)
            << c.name;
    EXPECT_EQ(ReadFileBytes(path), "kept");
}

// There is nothing to compare, since NUL discards what it is given; an exception from any of the
// steps fails the test.
TEST(LocalDevice, ACharacterDeviceThatIsNoSerialLineIsWrittenFlushedAndClosed) {
    auto device = OpenLocalDevice("nul", {});
    const std::string bytes(100'000, 'S');
    device->Write(bytes.data(), bytes.size());
    device->Flush();
    device->Close();
}

TEST(LocalDevice, KnowsTheFileItWritesByAnyNameOrLink) {
    TempFolder folder;
    const std::string path = folder.Write("Device.bin", "");
    const std::string other = folder.Write("other.bin", "");
    const std::string link = folder.File("link.bin");
    // A hard link is a second directory entry for the same file, so the two paths have no name in
    // common and only the file's identity can match them.
    ASSERT_TRUE(::CreateHardLinkW(Wide(link).c_str(), Wide(path).c_str(), nullptr));
    auto device = OpenLocalDevice(path, {});
    EXPECT_TRUE(device->IsSameFileAs(path));
    EXPECT_TRUE(device->IsSameFileAs(folder.File("DEVICE.BIN")));
    EXPECT_TRUE(device->IsSameFileAs(link));
    EXPECT_FALSE(device->IsSameFileAs(other));
    // A path that does not exist must answer false, not raise an error.
    EXPECT_FALSE(device->IsSameFileAs(folder.File("missing.bin")));
    EXPECT_FALSE(OpenLocalDevice("NUL", {})->IsSameFileAs(path));
    device->Close();
}

// A named pipe whose server end the test reads, as slowly as it likes or not at all.
class PipeDevice : public testing::Test {
  protected:
    PipeDevice() {
        static std::atomic<int> count{0};
        // The process id keeps apart test programs running at the same time, and the counter keeps
        // apart the fixtures within one process.
        name_ = "\\\\.\\pipe\\brindlecast-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(++count);
        // The server end only reads, a single instance is allowed, and the input buffer is asked
        // to be just 4096 bytes, so that a large write soon has to wait for the reader.
        server_.Reset(::CreateNamedPipeW(Wide(name_).c_str(), PIPE_ACCESS_INBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0, nullptr));
        if (!server_) throw std::runtime_error("CreateNamedPipeW failed");
    }

    // Takes the client that opened the pipe.
    void Accept() {
        // The tests open the device before calling Accept, so the client is usually there already
        // and the call fails with ERROR_PIPE_CONNECTED, which counts as success. On this blocking
        // pipe, accepting before the open would wait for a client that the same thread has yet to
        // create.
        if (!::ConnectNamedPipe(server_.Get(), nullptr)) {
            ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
        }
    }

    // Reads until count bytes came or ten seconds passed, pausing between reads.
    std::string ReadSlowly(size_t count) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char buffer[4096];
        DWORD n = 0;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(2));
            if (!::ReadFile(server_.Get(), buffer, sizeof buffer, &n, nullptr)) break;
            got.append(buffer, n);
        }
        return got;
    }

    std::string name_;
    UniqueHandle server_;
};

TEST_F(PipeDevice, AReaderThatTakesItsTimeGetsEveryByteWhileTheHookKeepsBeingCalled) {
    std::string bytes;
    // The running number makes the lines differ, so a lost, repeated or reordered piece shows up
    // in the comparison. The total of at least 256 KiB is 64 times the pipe's requested buffer.
    for (int i = 0; bytes.size() < 256 * 1024; ++i) bytes += "S113" + std::to_string(i) + "\r\n";
    auto device = OpenLocalDevice(name_, {});
    Accept();
    std::string got;
    // The reader runs on its own thread because Write and Flush wait for it on this one. It fills
    // got, which must not be touched here before the join.
    std::thread reader([&] { got = ReadSlowly(bytes.size()); });
    int calls = 0;
    {
        platform::ScopedBlockingHook hook([&] { ++calls; });
        device->Write(bytes.data(), bytes.size());
        device->Flush();
    }
    reader.join();
    device->Close();
    EXPECT_EQ(got, bytes);
    EXPECT_GT(calls, 0);
}

TEST_F(PipeDevice, AReaderThatTakesNothingFailsTheWriteWithinTheStallBound) {
    WaitLimits limits;
    limits.sendStallTimeout = milliseconds(300);
    auto device = OpenLocalDevice(name_, limits);
    Accept();
    // 1 MiB is 256 times the requested buffer, so the write cannot finish with nobody reading.
    const std::string block(1024 * 1024, 'S');
    int calls = 0;
    platform::ScopedBlockingHook hook([&] { ++calls; });
    const auto start = std::chrono::steady_clock::now();
    try {
        device->Write(block.data(), block.size());
        FAIL() << "1 MiB went into a pipe nobody reads";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::HardIO);
        // The bound of 300 ms appears in the message as seconds, 0.3 s.
        EXPECT_NE(error.Description().find("accepted no data for 0.3 s"), std::string::npos)
            << error.Description();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The write must neither give up before the bound nor run far past it; the upper limit is wide
    // to allow for a slow machine.
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_GE(calls, 3) << "the window was not kept alive while the write waited";
}

TEST_F(PipeDevice, AHookThatRaisesEndsAWaitingWriteAndTheDeviceIsReleased) {
    auto device = OpenLocalDevice(name_, {});
    Accept();
    const std::string block(1024 * 1024, 'S');
    {
        // The exception has to travel from the hook out through Write to the caller, with its type
        // unchanged.
        platform::ScopedBlockingHook hook([] { throw std::runtime_error("stopped"); });
        EXPECT_THROW(device->Write(block.data(), block.size()), std::runtime_error);
    }
    // The device is destroyed without Close, which must still release the handle. It has to happen
    // before the loop below: with the client end open, ReadFile would wait for more data once the
    // pipe was drained.
    device.reset();
    // The pipe's client end is closed: the server reads what came, then the end.
    char buffer[64 * 1024];
    DWORD n = 0;
    size_t total = 0;
    while (::ReadFile(server_.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0) total += n;
    // ERROR_BROKEN_PIPE comes from the ReadFile that ended the loop and shows that the client end
    // is really closed.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    // Had the whole block arrived, the write would have gone on in spite of the exception.
    EXPECT_LT(total, block.size());
}

}  // namespace
