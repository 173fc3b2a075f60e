// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/local_device_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"
#include "support/open_descriptors.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using engine::LocalDeviceStream;
using platform::FileError;
using platform::FileErrorCause;
using platform::UniqueFd;
using testing_support::ReadAll;
using testing_support::TempDir;

// Drives a local device stream against plain files, memory devices, pipes and pseudo-terminals,
// and checks the cause reported for each failure. This helper turns an attempt to open into a
// cause, with None for success, and drops the stream at once, so it also probes whether a path is
// free. The serial tests write to the slave side and read from the master side, and the last test
// feeds two slow readers to see that waiting writes call the blocking hook.
FileErrorCause CauseOfOpening(const std::string& path) {
    try {
        LocalDeviceStream::Open(path);
    } catch (const FileError& error) {
        return error.Cause();
    }
    return FileErrorCause::None;
}

TEST(LocalDeviceStream, WritesAnExistingFileFromItsFirstByteAndCutsItOnlyOnceClosed) {
    TempDir dir;
    const std::string path = dir.Write("device.bin", "0123456789");
    auto stream = LocalDeviceStream::Open(path);
    stream->Write("ab", 2);
    stream->Flush();
    stream->Write("c", 1);
    // Opening does not truncate: three bytes have replaced "012" and the old tail "3456789" is
    // still there. The cut to the written length comes with Close.
    EXPECT_EQ(ReadAll(path), "abc3456789");
    stream->Close();
    EXPECT_EQ(ReadAll(path), "abc");
}

TEST(LocalDeviceStream, RefusesPathsItCannotOpenWithTheMatchingCause) {
    TempDir dir;
    const std::string missing = dir.File("missing.bin");
    const std::string plainFile = dir.Write("plain.txt", "x");
    struct Case {
        std::string path;
        FileErrorCause cause;
    };
    // A plain file used as a directory and a name of 300 characters, beyond the usual limit of
    // 255, are both bad paths. A directory exists but cannot be opened for writing, which counts
    // as access denied.
    const Case cases[] = {
        {missing, FileErrorCause::FileNotFound},
        {plainFile + "/below", FileErrorCause::BadPath},
        {dir.File(std::string(300, 'n')), FileErrorCause::BadPath},
        {dir.Path().string(), FileErrorCause::AccessDenied},
    };
    for (const Case& c : cases) EXPECT_EQ(CauseOfOpening(c.path), c.cause) << c.path;
    // Opening must not create the file, or a mistyped device name would silently become a new file
    // that swallows the transfer.
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing device was created";
}

TEST(LocalDeviceStream, APortSomeoneElseHoldsIsASharingViolation) {
    const testing_support::PseudoTerminal line;
    const std::string& path = line.SlavePath();
    // A shared lock has to block the stream as well as an exclusive one, so the port needs the
    // line for itself.
    for (const int lock : {LOCK_EX, LOCK_SH}) {
        // The lock belongs to this open descriptor, so it conflicts even within one process. It
        // ends when holder closes at the end of each round, which lets the next round take its own
        // lock.
        UniqueFd holder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(holder.Get(), lock | LOCK_NB), 0);
        EXPECT_EQ(CauseOfOpening(path), FileErrorCause::SharingViolation) << "lock " << lock;
    }
    EXPECT_EQ(CauseOfOpening(path), FileErrorCause::None) << "the lock outlived its holder";
}

// Two streams on one port would interleave; a file or /dev/null takes both, and other
// programs hold /dev/null all the time.
TEST(LocalDeviceStream, APortIsUsedByOneStreamAtATimeAFileOrMemoryDeviceByAny) {
    TempDir dir;
    const testing_support::PseudoTerminal line;
    struct Case {
        std::string path;
        FileErrorCause second;
    };
    const Case cases[] = {
        {line.SlavePath(), FileErrorCause::SharingViolation},
        {dir.Write("device.bin", ""), FileErrorCause::None},
        {"/dev/null", FileErrorCause::None},
    };
    for (const Case& c : cases) {
        auto first = LocalDeviceStream::Open(c.path);
        EXPECT_EQ(CauseOfOpening(c.path), c.second) << c.path;
        // The stream object is still alive at the next check, so it is Close, not the destructor,
        // that has to give up the port.
        first->Close();
        EXPECT_EQ(CauseOfOpening(c.path), FileErrorCause::None) << c.path;
    }
}

TEST(LocalDeviceStream, AFullDeviceRaisesDiskFull) {
    // On Linux each write to /dev/full fails with "no space left on device". The 8 bytes are the
    // seven characters of the header text and the literal's closing NUL.
    auto stream = LocalDeviceStream::Open("/dev/full");
    try {
        stream->Write("FLASH\r\n", 8);
        FAIL() << "writing /dev/full succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(error.Path(), "/dev/full");
    }
}

TEST(LocalDeviceStream, AFileTheUserMayNotWriteIsAccessDenied) {
    TempDir dir;
    // Others may pass through the directory but not list it. Without that right the refusal would
    // come from the directory, and the file's own mode, 0644, would go untested.
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    const std::string path = dir.Write("root-only.bin", "x");
    ::chmod(path.c_str(), 0644);
    const int cause =
        testing_support::RunUnprivileged([&] { return static_cast<int>(CauseOfOpening(path)); });
    EXPECT_EQ(cause, static_cast<int>(FileErrorCause::AccessDenied));
}

// A pseudo-terminal stands in for a serial port: the stream writes the slave side and the
// test reads what reaches the line from the master side.
class SerialLineTest : public ::testing::Test {
  protected:
    // Collects at least the expected number of bytes, or whatever came within five seconds. A
    // shortage is not reported here: it shows when the caller compares the text. A read that
    // brings nothing or fails is retried after a millisecond.
    std::string ReadLine(size_t expected) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const ssize_t n = ::read(line_.Master(), buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
            else
                ::usleep(1000);
        }
        return got;
    }

    tcflag_t OutputFlags() { return line_.CurrentSettings().c_oflag; }

    testing_support::PseudoTerminal line_;
    // Refers to a string inside line_, so line_ must stay declared above it: members are
    // initialised in the order of their declaration.
    const std::string& slavePath_ = line_.SlavePath();
};

TEST_F(SerialLineTest, EveryByteReachesTheLineUnchangedAndSettingsComeBackOnClose) {
    const tcflag_t before = OutputFlags();
    auto stream = LocalDeviceStream::Open(slavePath_);
    // With OPOST on, the terminal may rewrite output, for example turn LF into CR LF, and the
    // device would get other bytes than the file holds.
    EXPECT_EQ(OutputFlags() & OPOST, 0u) << "output processing is still on";
    // The eighth byte is a NUL, so the length is spelled out; 16 also takes in the literal's
    // closing NUL. The bare LF after S1 would show any newline translation.
    const std::string bytes("FLASH\r\n\0S1\nS9\r\n", 16);
    stream->Write(bytes.data(), bytes.size());
    stream->Flush();
    EXPECT_EQ(ReadLine(bytes.size()), bytes);
    stream->Close();
    EXPECT_EQ(OutputFlags(), before);
}

TEST_F(SerialLineTest, ALineThatStopsTakingBytesFailsWithinTheBound) {
    platform::WaitLimits limits;
    limits.sendStallTimeout = std::chrono::milliseconds(200);
    const int openBefore = testing_support::OpenDescriptorCount();
    {
        auto stream = LocalDeviceStream::Open(slavePath_, limits);
        const std::string block(64 * 1024, 'S');
        const auto start = std::chrono::steady_clock::now();
        try {
            // 64 blocks of 64 KiB are 4 MiB, far more than a terminal buffers, so a write must
            // stall and reach the 200 ms limit.
            for (int i = 0; i < 64; ++i) stream->Write(block.data(), block.size());
            FAIL() << "4 MiB went into a line nobody reads";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), FileErrorCause::HardIO);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // The stream went out of scope without a Close, so its destructor alone has to free the
    // descriptor and put the terminal settings back.
    EXPECT_EQ(testing_support::OpenDescriptorCount(), openBefore);
    EXPECT_NE(OutputFlags() & OPOST, 0u) << "settings were not restored";
}

}  // namespace

namespace {

// Reads a descriptor slowly on a thread of its own, as a device that takes its time, until
// it has seen bytes or ten seconds pass.
class SlowReader {
  public:
    // The thread starts in the initialiser and reads fd_ at once, so fd_ must stay declared before
    // thread_.
    SlowReader(int fd, size_t bytes) : fd_(fd), thread_([this, bytes] { Read(bytes); }) {}
    ~SlowReader() { thread_.join(); }
    // The running thread holds a pointer to this object, so the object must stay where it is.
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

  private:
    void Read(size_t bytes) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t got = 0;
        char buffer[16 * 1024];
        while (got < bytes && std::chrono::steady_clock::now() < deadline) {
            // One read of at most 16 KiB every 5 ms: 256 KiB take at least 16 reads, or 80 ms,
            // long enough for the writer to wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) got += static_cast<size_t>(n);
        }
    }
    int fd_;
    std::thread thread_;
};

// Writing a device that takes its time keeps the window alive: the blocking hook is called
// while a write waits, on a serial line as on a pipe.
TEST(LocalDeviceStreamWaits, CallTheBlockingHookWhileASlowDeviceCatchesUp) {
    const std::string block(128 * 1024, 'S');
    TempDir dir;
    const std::string fifo = dir.File("device.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened without blocking, the reading end does not wait for a writer. It has to exist before
    // the stream opens the pipe, because a writer's open blocks or fails while there is no reader.
    UniqueFd fifoReader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    testing_support::PseudoTerminal line;
    for (const auto& [name, path, readFd] :
         {std::tuple<const char*, std::string, int>{"pipe", fifo, fifoReader.Get()},
          {"serial line", line.SlavePath(), line.Master()}}) {
        SCOPED_TRACE(name);
        int hookCalls = 0;
        platform::ScopedBlockingHook hook([&] { ++hookCalls; });
        platform::WaitLimits limits;
        limits.hookInterval = std::chrono::milliseconds(5);
        auto stream = LocalDeviceStream::Open(path, limits);
        // Declared after the stream, so it is destroyed first: its thread has ended before the
        // stream goes. It expects both blocks, 256 KiB, more than the 64 KiB a Linux pipe holds by
        // default.
        SlowReader reader(readFd, 2 * block.size());
        for (int i = 0; i < 2; ++i) stream->Write(block.data(), block.size());
        stream->Flush();
        stream->Close();
        EXPECT_GT(hookCalls, 0);
    }
}

}  // namespace
