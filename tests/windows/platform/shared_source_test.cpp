// SPDX-License-Identifier: GPL-3.0-or-later
// Sources on Windows: shared with readers, denied to writers, read by position from any
// thread, refused with the cause that fits.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_error.h"
#include "platform/shared_source.h"
#include "platform/source_file.h"
#include "platform/win32/unique_handle.h"
#include "support/temp_folder.h"

namespace {

using platform::FileError;
using platform::FileErrorCause;
using platform::OpenSharedSource;
using platform::UniqueHandle;
using testing_support::TempFolder;
using testing_support::Wide;

// Opens files and a named pipe as sources and checks who else may open them, how a refusal is
// reported, and what reads by position or by line return. CauseOfOpening turns a thrown FileError
// into a value to compare, with None for an open that succeeded. OpenOther plays the other
// program, going straight to CreateFileW so that a test picks access and sharing itself. Tests
// with files declare their TempFolder first, so that sources and handles close before it goes.
FileErrorCause CauseOfOpening(const std::string& path) {
    try {
        OpenSharedSource(path);
    } catch (const FileError& error) {
        return error.Cause();
    }
    return FileErrorCause::None;
}

// A refused open comes back as a handle that tests false, with the reason left in GetLastError.
UniqueHandle OpenOther(const std::string& path, DWORD access, DWORD share) {
    return UniqueHandle(::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(SharedSource, OtherReadersMayOpenItButNoWriter) {
    TempFolder folder;
    const std::string path = folder.Write("main.hex", "S1130000\r\n");
    const auto source = OpenSharedSource(path);
    // Windows wants each open's share mode to allow the other's access. This one allows
    // everything, so a refusal can only come from the sharing the source chose.
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    EXPECT_TRUE(OpenOther(path, GENERIC_READ, shareAll));
    EXPECT_TRUE(OpenSharedSource(path));
    EXPECT_FALSE(OpenOther(path, GENERIC_WRITE, shareAll));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(SharedSource, ItsStampHoldsWhileItIsOpenAndTellsAFileWrittenOverSinceItWasTaken) {
    TempFolder folder;
    const std::string path = folder.Write("main.hex", "S1130000\r\n");
    std::optional<platform::SourceStamp> opened;
    {
        const auto source = OpenSharedSource(path);
        opened = source->Stamp();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->size, 10u);
        char buffer[16];
        EXPECT_EQ(source->ReadAt(0, buffer, sizeof buffer), 10u);
        EXPECT_EQ(source->Stamp(), opened) << "reading changed the stamp";
    }
    // The block above has closed the source, which would have kept this writer out. Only the last
    // digit changes, so the size stays 10 and the stamp must differ in something else.
    folder.Write("main.hex", "S1130001\r\n");
    EXPECT_NE(OpenSharedSource(path)->Stamp(), opened) << "the same size, other bytes";
}

TEST(SharedSource, AFileAnotherProgramHoldsForWritingIsASharingViolation) {
    TempFolder folder;
    const std::string path = folder.Write("main.hex", "S1130000\r\n");
    {
        // The writer shares reading, so its own share mode does not stop the source: the open
        // fails because the source will not share with a writer.
        const UniqueHandle writer =
            OpenOther(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(writer);
        EXPECT_EQ(CauseOfOpening(path), FileErrorCause::SharingViolation);
    }
    EXPECT_EQ(CauseOfOpening(path), FileErrorCause::None) << "refused after the writer closed";
}

TEST(SharedSource, RefusesWhatIsNoReadableFileWithTheMatchingCause) {
    TempFolder folder;
    struct Case {
        std::string path;
        FileErrorCause cause;
    };
    // In turn: no such file, no such folder, a folder opened as a file, and a name that is not
    // UTF-8, since 0xC3 starts a two-byte sequence that a full stop cannot finish.
    const Case cases[] = {
        {folder.File("missing.hex"), FileErrorCause::FileNotFound},
        {folder.File("no-folder\\main.hex"), FileErrorCause::BadPath},
        {folder.Path(), FileErrorCause::AccessDenied},
        {folder.File("main\xC3.hex"), FileErrorCause::BadPath},
    };
    for (const Case& c : cases) EXPECT_EQ(CauseOfOpening(c.path), c.cause) << c.path;
}

TEST(SharedSource, ThreadsReadingByPositionEachGetTheirOwnBytes) {
    TempFolder folder;
    std::string bytes;
    // The readers start at 0, 25000, 50000 and 75000, which fall on A, O, C and Q, so bytes that
    // went to the wrong thread show up.
    for (int i = 0; i < 100'000; ++i) bytes += static_cast<char>('A' + i % 26);
    const auto source = OpenSharedSource(folder.Write("main.hex", bytes));
    EXPECT_TRUE(source->IsRegularFile());
    EXPECT_EQ(source->Size(), bytes.size());
    std::vector<std::string> got(4);
    std::vector<std::thread> readers;
    for (size_t reader = 0; reader < got.size(); ++reader) {
        // reader is copied because the loop goes on changing it. The strings in got need no lock:
        // each thread appends to its own, and the vector never grows.
        readers.emplace_back([&, reader] {
            // Each reader starts elsewhere and goes round in small steps.
            const std::uint64_t start = reader * bytes.size() / got.size();
            char buffer[997];
            for (std::uint64_t offset = start; offset < bytes.size();) {
                const size_t n = source->ReadAt(offset, buffer, sizeof buffer);
                if (n == 0) break;
                got[reader].append(buffer, n);
                offset += n;
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    for (size_t reader = 0; reader < got.size(); ++reader)
        EXPECT_EQ(got[reader], bytes.substr(reader * bytes.size() / got.size())) << reader;
    char past[4];
    EXPECT_EQ(source->ReadAt(bytes.size() + 10, past, sizeof past), 0u);
}

TEST(SharedSource, APipeIsReadAsItComesToItsEnd) {
    const std::string name =
        "\\\\.\\pipe\\brindlecast-source-" + std::to_string(::GetCurrentProcessId());
    UniqueHandle server(::CreateNamedPipeW(Wide(name).c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 0, 0, nullptr));
    ASSERT_TRUE(server);
    platform::SourceFile source(name);
    EXPECT_FALSE(source.IsRegularFile());
    // FlushFileBuffers waits until the pipe has been read empty, so the writer needs a thread
    // beside the reading below. The source already holds its end, so ConnectNamedPipe has no
    // client to wait for.
    std::thread writer([&] {
        ::ConnectNamedPipe(server.Get(), nullptr);
        const std::string bytes = "S1130000\nS9030000FC\r\nlast";
        DWORD written = 0;
        ::WriteFile(server.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                    nullptr);
        ::FlushFileBuffers(server.Get());
        server.Reset();  // the writer has gone: the end of the source
    });
    std::vector<std::string> lines;
    for (std::string line; source.Lines().ReadLine(line);) lines.push_back(line);
    writer.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"S1130000", "S9030000FC", "last"}));
}

TEST(SharedSource, KnowsItsFileByAnyNameOrLink) {
    TempFolder folder;
    const std::string path = folder.Write("Main.hex", "x");
    const std::string link = folder.File("link.hex");
    ASSERT_TRUE(::CreateHardLinkW(Wide(link).c_str(), Wide(path).c_str(), nullptr));
    const auto source = OpenSharedSource(path);
    EXPECT_TRUE(source->IsSameFileAs(folder.File("MAIN.HEX")));
    EXPECT_TRUE(source->IsSameFileAs(link));
    // The contents match, so only the file's identity can tell these two apart.
    EXPECT_FALSE(source->IsSameFileAs(folder.Write("other.hex", "x")));
}

}  // namespace
