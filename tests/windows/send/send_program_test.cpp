// SPDX-License-Identifier: GPL-3.0-or-later
// brindlecast-send.exe as a whole program under Wine: what it writes to files, standard
// output and a loopback listener byte for byte, its exit statuses and words, its log from
// several processes at once, names in any language and paths of any length, its line ends
// and its version block.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "send/s_records.h"
#include "send/source_stream.h"
#include "support/temp_folder.h"
#include "windows/send/loopback_listener.h"
#include "windows/send/send_process.h"
#include "windows/ui/build_machine_path.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunSend;
using testing_support::SRecordFile;
using testing_support::StreamFor;
using testing_support::TempFolder;

// SRecordFile(40) and its SHA-256 as sha256sum gives it.
const std::string kSource = SRecordFile(40);
// A literal, so that the program's hash is held against another tool's result. If SRecordFile(40)
// ever returns other bytes, this has to be computed again.
constexpr char kSourceSha256[] = "128da934840122a503e9ccda945a34825e9eeb856ae698bfba12821b51fc2846";

// Each test gets a fresh folder holding the source file, and the stream the program should make of
// it. folder_ has to stay the first member, because the initializer of source_ writes into it.
class SendProgram : public testing::Test {
  protected:
    TempFolder folder_;
    const std::string source_ = folder_.Write("image.hex", kSource);
    const std::string expected_ = StreamFor(kSource, true);
};

TEST_F(SendProgram, VersionIsTheProjects) {
    const auto outcome = RunSend({"--version"});
    EXPECT_EQ(outcome.status, 0u);
    // The pipe hands over raw bytes, so the CR is visible here. Without any line end, find gives
    // npos, npos + 1 wraps to 0 and the comparison fails against an empty string.
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n') + 1), "brindlecast-send 1.0.0.2\r\n");
    EXPECT_NE(outcome.out.find("GPL-3.0-or-later"), std::string::npos) << outcome.out;
}

// What Explorer's properties show of a program.
struct VersionBlock {
    std::string fileVersion;
    std::string productName;
    std::string description;
};

VersionBlock VersionBlockOf(const std::wstring& program) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !::GetFileVersionInfoW(program.c_str(), 0, size, block.data())) return {};
    const auto value = [&](const wchar_t* name) {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!::VerQueryValueW(block.data(), query.c_str(), &text, &length) || length == 0)
            return std::string("<none>");
        // The text pointer leads into block, so the value is converted to a string of its own
        // before block goes away.
        return platform::Utf8FromWide(static_cast<const wchar_t*>(text));
    };
    return {value(L"FileVersion"), value(L"ProductName"), value(L"FileDescription")};
}

TEST_F(SendProgram, CarriesTheDialogsVersionBlockWithADescriptionOfItsOwn) {
    const VersionBlock sender = VersionBlockOf(testing_support::SendExecutable());
    const VersionBlock dialog =
        VersionBlockOf(windows_ui_test::BuildMachinePath(BRINDLECAST_DIALOG_EXECUTABLE).wstring());
    // Two unreadable blocks would also compare equal here. The literal product name below rules
    // that out.
    EXPECT_EQ(sender.fileVersion, dialog.fileVersion);
    EXPECT_EQ(sender.productName, dialog.productName);
    EXPECT_EQ(sender.productName, "Brindlecast");
    EXPECT_EQ(sender.description, "Brindlecast command-line sender");
    // Ties the printed version to the resource, so the two cannot drift apart unnoticed.
    const std::string version = RunSend({"--version"}).out;
    EXPECT_EQ(version.substr(0, version.find('\n') + 1),
              "brindlecast-send " + sender.fileVersion + "\r\n");
}

// Human-readable lines end as Windows text does; JSON lines and the stream stay as they are.
TEST_F(SendProgram, TextLinesEndInCrLfAndJsonLinesInLf) {
    const auto version = RunSend({"--version"});
    const auto help = RunSend({"--help"});
    // A source without a target is a usage error, which puts text on standard error.
    const auto usage = RunSend({source_});
    const auto sent = RunSend({"-v", "-o", folder_.File("out.bin"), source_});
    const auto json = RunSend({"--json", "-o", folder_.File("json.bin"), source_});
    // Looks at every line feed, not just the last: "a\r\nb\n" fails at its second one. Empty text
    // fails too, so a run that prints nothing cannot pass.
    const auto endsInCrLf = [](const std::string& text) {
        if (text.empty() || text.back() != '\n') return false;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            if (at == 0 || text[at - 1] != '\r') return false;
        return true;
    };
    EXPECT_TRUE(endsInCrLf(version.out)) << version.out;
    EXPECT_TRUE(endsInCrLf(help.out)) << help.out;
    EXPECT_NE(help.out.find("130  interrupted by Ctrl-C"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("149 Ctrl-Break"), std::string::npos) << help.out;
    // The help describes interruption by Windows key names, so no POSIX signal name such as SIGINT
    // may appear in it.
    EXPECT_EQ(help.out.find("SIG"), std::string::npos) << help.out;
    EXPECT_TRUE(endsInCrLf(usage.err)) << usage.err;
    EXPECT_TRUE(endsInCrLf(sent.err)) << sent.err;
    ASSERT_EQ(json.status, 0u) << json.err;
    // Searches the whole output, since a CR anywhere would mean that text translation had reached
    // the JSON lines.
    EXPECT_EQ(json.out.find('\r'), std::string::npos) << json.out;
    EXPECT_EQ(ReadFileBytes(folder_.File("json.bin")), expected_);
}

TEST_F(SendProgram, OutputFileAndStandardOutputGetTheExactStream) {
    // A longer file that is there already ends up holding the stream and nothing else.
    const std::string output = folder_.Write("out.bin", std::string(50'000, 'x'));
    const auto toFile = RunSend({"-o", output, source_});
    ASSERT_EQ(toFile.status, 0u) << toFile.err;
    // Compares the whole file, so leftover x bytes after the stream would show as a mismatch.
    EXPECT_EQ(ReadFileBytes(output), expected_);
    // Into a pipe every CR LF stays as it is, and nothing else is written there.
    const auto toStandardOutput = RunSend({"-o", "-", source_});
    ASSERT_EQ(toStandardOutput.status, 0u) << toStandardOutput.err;
    EXPECT_EQ(toStandardOutput.out, expected_);
}

// A named pipe's reader gets the stream as it comes, through the writes that a reader which
// stalls would fail within the bound.
TEST_F(SendProgram, ANamedPipeGetsTheExactStream) {
    // The process id keeps test runs going on at the same time from meeting on one pipe name.
    const std::wstring name =
        L"\\\\.\\pipe\\brindlecast-send-test-" + std::to_wstring(::GetCurrentProcessId());
    // The pipe must exist before the program starts, because the program opens it by name like a
    // file. It has a single instance and carries bytes only towards this process.
    platform::UniqueHandle pipe(::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(pipe);
    std::string received;
    std::thread reader([&] {
        // The program may connect between CreateNamedPipeW and this call. ConnectNamedPipe then
        // fails with ERROR_PIPE_CONNECTED although the connection is good.
        if (!::ConnectNamedPipe(pipe.Get(), nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        char buffer[4096];
        DWORD got = 0;
        // ReadFile fails once the client has closed its end and the pipe is drained, which ends
        // the loop with the whole stream in received.
        while (::ReadFile(pipe.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
            received.append(buffer, got);
    });
    const auto outcome = RunSend({"-o", platform::Utf8FromWide(name), source_});
    // A program that never connected leaves the reader waiting: a client of our own ends it.
    platform::UniqueHandle(
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The join comes before the assertions: a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the process. It also makes reading received free of a
    // race.
    reader.join();
    ASSERT_EQ(outcome.status, 0u) << outcome.err;
    EXPECT_EQ(received, expected_);
}

// The colon after the path makes the argument a target of its own, without -o. The file is created
// empty beforehand, so it must end up equal to the stream.
TEST_F(SendProgram, AFileTargetGetsTheStreamFromItsFirstByte) {
    const std::string device = folder_.Write("device.bin", "");
    const auto outcome = RunSend({source_, device + ":"});
    ASSERT_EQ(outcome.status, 0u) << outcome.err;
    EXPECT_EQ(ReadFileBytes(device), expected_);
}

TEST_F(SendProgram, NamesInAnyLanguageForSourceOutputAndLog) {
    // The literal is split before "e_" because a hex escape takes in every hex digit that follows:
    // \x9Fe would be read as one escape.
    const std::string source = folder_.Write(
        "Gr\xC3\xBC\xC3\x9F"
        "e_\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.hex",
        kSource);
    const std::string output = folder_.File("\xE5\x87\xBA\xE5\x8A\x9B.bin");
    const std::string log = folder_.File("journal_\xC3\xA9t\xC3\xA9.log");
    const auto outcome = RunSend({"--log", log, "-o", output, source});
    ASSERT_EQ(outcome.status, 0u) << outcome.err;
    EXPECT_EQ(ReadFileBytes(output), expected_);
    // Parsing the whole file as one JSON value also shows that the run logged exactly one record,
    // as a second one would make parse throw.
    const auto line = nlohmann::json::parse(ReadFileBytes(log));
    // The log must give the name back as the same UTF-8 bytes that went in as the argument.
    EXPECT_EQ(line["source"], source);
    EXPECT_EQ(line["result"], "ok");
}

// Windows takes a path of MAX_PATH characters or more from programs that declare long paths
// and use the long form; Wine has no such limit, so here the run shows that the long form
// opens the same files.
TEST_F(SendProgram, PathsLongerThanMaxPathForSourceOutputLogAndDevice) {
    std::wstring folder = testing_support::Wide(folder_.Path());
    // Each level adds a backslash and 100 characters, so three add 303, beyond MAX_PATH (260)
    // wherever the temporary folder lies. Each single name stays within the 255 characters that
    // file systems commonly allow.
    for (int level = 0; level < 3; ++level) {
        folder += L"\\" + std::wstring(100, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    }
    const std::string deep = platform::Utf8FromWide(folder);
    ASSERT_GT(deep.size(), 300u);
    const std::string source = deep + "\\image.hex";
    const std::string device = deep + "\\device.bin";
    testing_support::WriteFileBytes("\\\\?\\" + source, kSource);
    testing_support::WriteFileBytes("\\\\?\\" + device, "");
    const std::string output = deep + "\\out.bin";
    const std::string log = deep + "\\send.log";
    const auto toOutput = RunSend({"--log", log, "-o", output, source});
    ASSERT_EQ(toOutput.status, 0u) << toOutput.err;
    EXPECT_EQ(ReadFileBytes("\\\\?\\" + output), expected_);
    EXPECT_EQ(nlohmann::json::parse(ReadFileBytes("\\\\?\\" + log))["result"], "ok");
    const auto toDevice = RunSend({source, device + ":"});
    ASSERT_EQ(toDevice.status, 0u) << toDevice.err;
    EXPECT_EQ(ReadFileBytes("\\\\?\\" + device), expected_);
}

TEST_F(SendProgram, ALoopbackListenerGetsTheExactStreamAndTheJsonSaysSo) {
    // Declared before the listener so that it is destroyed after it: the listener's destructor
    // still closes a socket. It serves this process only, as the program is a process of its own.
    const testing_support::SocketsStarted sockets;
    testing_support::LoopbackListener listener;
    const auto outcome =
        RunSend({"--json", "--port", std::to_string(listener.Port()), source_, "127.0.0.1"});
    // Received joins the listener's thread, so the comparison sees the complete stream. Had the
    // program never connected, the listener would give up by itself instead of hanging the test.
    EXPECT_EQ(listener.Received(), expected_);
    ASSERT_EQ(outcome.status, 0u) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string target;
    std::string summary;
    // Standard output holds one JSON line for the target, then one for the summary.
    ASSERT_TRUE(std::getline(lines, target) && std::getline(lines, summary)) << outcome.out;
    EXPECT_EQ(nlohmann::json::parse(target)["result"], "ok");
    // bytes counts what was sent, while sha256 in the summary is the hash of the source file, so
    // the two describe different data.
    EXPECT_EQ(nlohmann::json::parse(target)["bytes"], expected_.size());
    EXPECT_EQ(nlohmann::json::parse(summary)["sha256"], kSourceSha256);
}

// RefusingPort binds a free port and closes it again without listening, so a connection to it is
// normally refused at once and does not run into a timeout.
TEST_F(SendProgram, ARefusedConnectionIsSaidInItsOwnWordsWithStatus1) {
    const testing_support::SocketsStarted sockets;
    const std::uint16_t port = testing_support::RefusingPort();
    const auto outcome = RunSend({"--port", std::to_string(port), source_, "127.0.0.1"});
    EXPECT_EQ(outcome.status, 1u);
    EXPECT_NE(outcome.err.find("was refused: nothing accepts connections there"), std::string::npos)
        << outcome.err;
}

struct StatusCase {
    const char* name;
    std::vector<std::string> arguments;  // SOURCE, BAD and FOLDER stand for the scene's paths
    DWORD status;
    const char* said;  // part of what standard error says
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const StatusCase& row, std::ostream* out) { *out << row.name; }

// Runs one row of the table below per test, each with its own folder, good source and bad source.
class ExitStatus : public testing::TestWithParam<StatusCase> {
  protected:
    // The rows are built before any fixture exists, so they carry placeholders that are replaced
    // here. "FOLDER\\none.hex" becomes the temporary folder's path followed by \none.hex. For each
    // name only the first occurrence in an argument is replaced.
    std::vector<std::string> Arguments() const {
        std::vector<std::string> arguments;
        for (std::string argument : GetParam().arguments) {
            for (const auto& [name, path] : {std::pair<std::string, std::string>{"SOURCE", source_},
                                             {"BAD", bad_},
                                             {"FOLDER", folder_.Path()}}) {
                if (const size_t at = argument.find(name); at != std::string::npos)
                    argument.replace(at, name.size(), path);
            }
            arguments.push_back(argument);
        }
        return arguments;
    }

    TempFolder folder_;
    const std::string source_ = folder_.Write("image.hex", kSource);
    // A data record whose checksum is wrong.
    const std::string bad_ =
        folder_.Write("bad.hex", "S1130000000102030405060708090A0B0C0D0E0F00\r\n");
};

TEST_P(ExitStatus, OfEachWayARunEnds) {
    const auto outcome = testing_support::RunSend(Arguments());
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
    EXPECT_NE(outcome.err.find(GetParam().said), std::string::npos) << outcome.err;
}

// Status 1 stands for trouble with the target, 2 for wrong usage, 3 for a source that fails its
// check and 4 for one that cannot be opened. In BAD the count, address and data bytes add up to
// 0x13 + 0x78 = 0x8B, so the checksum would have to be 0x74, but the record ends in 00. The row
// names become parts of test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Runs, ExitStatus,
    testing::Values(
        StatusCase{"Sent", {"-o", "FOLDER\\out.bin", "SOURCE"}, 0, ""},
        StatusCase{"UsageError", {"SOURCE"}, 2, "no TARGET given"},
        StatusCase{"CheckRefused", {"-o", "FOLDER\\out.bin", "BAD"}, 3, "checksum"},
        StatusCase{"SourceMissing", {"-o", "FOLDER\\out.bin", "FOLDER\\none.hex"}, 4, "none.hex"},
        StatusCase{"LocalTargetMissing", {"SOURCE", "FOLDER\\absent\\device.bin:"}, 1, "absent"},
        StatusCase{"SourceAsItsOwnOutput", {"-o", "SOURCE", "SOURCE"}, 1, "itself"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// The table row for this case checks only the status and the words. This one makes sure that the
// output was not opened for truncation before the program noticed.
TEST_F(SendProgram, TheSourceAsItsOwnOutputStaysUntouched) {
    const auto outcome = RunSend({"-o", source_, source_});
    EXPECT_EQ(outcome.status, 1u);
    EXPECT_EQ(ReadFileBytes(source_), kSource);
}

TEST_F(SendProgram, LogLinesFromSeveralProcessesAtOnceStayWhole) {
    constexpr int kProcesses = 6;
    const std::string log = folder_.File("shared.log");
    std::vector<std::unique_ptr<testing_support::SendProcess>> running;
    // All the processes are started before the first is waited for, so their log writes can
    // overlap. Each has an output file of its own, which leaves the log as the only file they all
    // write to.
    for (int i = 0; i < kProcesses; ++i)
        running.push_back(std::make_unique<testing_support::SendProcess>(std::vector<std::string>{
            "--log", log, "-o", folder_.File("out" + std::to_string(i) + ".bin"), source_}));
    for (auto& process : running) {
        const auto outcome = process->Finish();
        EXPECT_EQ(outcome.status, 0u) << outcome.err;
    }
    std::istringstream lines(ReadFileBytes(log));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // Two records mixed into one line would not parse, and the exception fails the test.
        const auto object = nlohmann::json::parse(line);
        EXPECT_EQ(object["sha256"], kSourceSha256);
        EXPECT_EQ(object["result"], "ok");
        ++count;
    }
    // Catches records that were lost or overwritten, which the line-by-line checks cannot see.
    EXPECT_EQ(count, kProcesses);
}

TEST_F(SendProgram, ARecordCutShortBeforeLeavesTheNextOnALineOfItsOwn) {
    // What a full disk or a killed writer leaves: part of a record, no line end.
    const std::string log = folder_.Write("cut.log", "{\"time\":\"2026-12-18T");
    const auto outcome = RunSend({"--log", log, "-o", folder_.File("out.bin"), source_});
    ASSERT_EQ(outcome.status, 0u) << outcome.err;
    const std::string text = ReadFileBytes(log);
    const std::size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << text;
    // The cut record stays as it was: the program adds a line end after it and does not repair or
    // remove it.
    EXPECT_EQ(text.substr(0, lineEnd), "{\"time\":\"2026-12-18T");
    // Everything after that first line end has to be a single whole record.
    const auto record = nlohmann::json::parse(text.substr(lineEnd + 1));
    EXPECT_EQ(record["result"], "ok");
}

TEST_F(SendProgram, ThePortListRunsAndIsAJsonArray) {
    const auto outcome = RunSend({"--list", "--json"});
    ASSERT_EQ(outcome.status, 0u) << outcome.err;
    const auto ports = nlohmann::json::parse(outcome.out);
    ASSERT_TRUE(ports.is_array());
    // rfind with position 0 matches only at the start, so it tests for a prefix. A machine without
    // ports gives an empty array, which passes as well.
    for (const auto& port : ports)
        EXPECT_EQ(port["path"].get<std::string>().rfind("COM", 0) == 0 ||
                      port["path"].get<std::string>().rfind("LPT", 0) == 0,
                  true)
            << port;
}

}  // namespace
