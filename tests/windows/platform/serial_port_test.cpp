// SPDX-License-Identifier: GPL-3.0-or-later
// A serial port numbered above 9 under Wine, a pseudo-terminal behind it whose other side a
// harness (pty_serial_port.py) plays as the device the case names, and judges: the bytes that
// arrive and the line's settings afterwards. This side writes what the line must carry to
// expected.bin in the folder the harness shares.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/local_device_stream.h"
#include "platform/file_error.h"
#include "platform/serial_settings.h"
#include "support/engine_send.h"
#include "support/expected_stream.h"
#include "support/temp_folder.h"

namespace {

using platform::FileError;
using platform::FileErrorCause;
using platform::FlowControl;
using platform::SerialSettings;
using std::chrono::milliseconds;
using testing_support::FlashStream;
using testing_support::OpenLocalTarget;
using testing_support::TempFolder;

// The port as the user names it, closed by a colon as a target is.
constexpr char kTarget[] = "com12:";

std::string SharedFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"BRINDLECAST_LINE_DIR", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("BRINDLECAST_LINE_DIR is not set: run under pty_serial_port.py");
    return platform::Utf8FromWide({folder, length});
}

void LineMustCarry(const std::string& bytes) {
    testing_support::WriteFileBytes(SharedFolder() + "\\expected.bin", bytes);
}

// Runs body, failing with the description the user would see when it raises a FileError.
template <typename Body>
void Described(Body body) {
    try {
        body();
    } catch (const FileError& error) {
        ADD_FAILURE() << error.Description();
    }
}

// count S-record lines, their line ends LF and CR LF in turn, and the stream they make.
struct Source {
    std::string text;
    std::string stream;
};

Source Lines(int count) {
    Source source;
    std::string body;
    for (int i = 0; i < count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "S113%04X0102030405060708090A0B0C0D0E0F%02X", i * 16,
                      i % 256);
        source.text += std::string(line) + (i % 2 == 0 ? "\n" : "\r\n");
        body += std::string(line) + "\r\n";
    }
    source.stream = FlashStream(body);
    return source;
}

// Sends count lines through the engine to the port, under line, and tells the harness what
// the line must carry.
void SendLines(int count, const SerialSettings& line = {}) {
    TempFolder folder;
    const Source source = Lines(count);
    LineMustCarry(source.stream);
    Described([&] {
        const std::string file = folder.Write("main.hex", source.text);
        EXPECT_EQ(testing_support::SendToLocalTarget(kTarget, file, {}, line),
                  static_cast<std::uint64_t>(count));
    });
}

TEST(SerialPort, TheEngineStreamArrivesExactlyAndTheLineIsPutBack) {
    SerialSettings line;
    line.baud = 19200;
    line.stopBits = 2;
    line.flow = FlowControl::RtsCts;
    SendLines(2000, line);
}

TEST(SerialPort, WithNoSettingsAskedTheLineIsStillRawAndEveryByteArrivesUnchanged) {
    SendLines(200);
}

TEST(SerialPort, TheSettingsAskedAreInForceWhileTheDeviceAnswers) {
    TempFolder folder;
    const Source source = Lines(40);
    LineMustCarry(source.stream);
    SerialSettings line;
    line.baud = 57600;
    line.stopBits = 2;
    line.flow = FlowControl::None;
    Described([&] {
        const auto stream = OpenLocalTarget(kTarget, {}, line, true);
        testing_support::SendThrough(*stream, folder.Write("main.hex", source.text));
        stream->Flush();

        // The device answers with what it saw once the stream's terminator came.
        const std::string header =
            "speed=57600 stop=2 flow=none bytes=" + std::to_string(source.stream.size()) + "\n";
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answer.size() < header.size() + source.stream.size() &&
               std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            answer.append(buffer, stream->Receive(buffer, sizeof buffer, milliseconds(500)));
        }
        EXPECT_EQ(answer.substr(0, answer.find('\n') + 1), header);
        EXPECT_EQ(answer.substr(answer.find('\n') + 1), source.stream);
        stream->Close();
    });
}

TEST(SerialPort, SettingsTheLineCannotTakeAreRefusedBeforeAByteIsSent) {
    LineMustCarry("");
    // A pseudo-terminal always has 8 data bits.
    SerialSettings line;
    line.baud = 9600;
    line.dataBits = 7;
    try {
        OpenLocalTarget(kTarget, {}, line);
        FAIL() << "7 data bits were taken";
    } catch (const FileError& error) {
        // The port's own name, as the user typed it, not the namespace it is opened in.
        EXPECT_EQ(error.Path(), "COM12");
        EXPECT_NE(error.Description().find("did not take 7 data bits (the line has 8). Nothing was "
                                           "sent; the settings were put back."),
                  std::string::npos)
            << error.Description();
    }
}

TEST(SerialPort, ALineThatTakesNothingFailsWithinTheBoundAndIsPutBack) {
    platform::WaitLimits limits;
    limits.sendStallTimeout = milliseconds(500);
    SerialSettings line;
    line.baud = 9600;
    auto stream = OpenLocalTarget(kTarget, limits, line);
    const std::string block(64 * 1024, 'S');
    const auto start = std::chrono::steady_clock::now();
    try {
        for (int i = 0; i < 64; ++i) stream->Write(block.data(), block.size());
        FAIL() << "4 MiB went into a line nobody reads";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::HardIO);
        EXPECT_NE(error.Description().find("accepted no data for 0.5 s"), std::string::npos)
            << error.Description();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // As the transfer procedure leaves a failed stream: released without a close.
    stream.reset();
}

TEST(SerialPort, ADeviceThatGoesAwayMidStreamSaysItWasUnplugged) {
    auto stream = OpenLocalTarget(kTarget);
    const std::string line = "S1130000000102030405060708090A0B0C0D0E0F\r\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    try {
        while (std::chrono::steady_clock::now() < deadline) {
            stream->Write(line.data(), line.size());
            stream->Flush();
        }
        FAIL() << "the device never went away";
    } catch (const FileError& error) {
        EXPECT_NE(error.Description().find("went away while it was being written"),
                  std::string::npos)
            << error.Description();
    }
}

}  // namespace
