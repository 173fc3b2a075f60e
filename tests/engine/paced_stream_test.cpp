// SPDX-License-Identifier: GPL-3.0-or-later
// Serving a slow device: records paced byte by byte, and a handshake that waits for the
// device's answer to each record, stops at its refusal and gives up on its silence.
#include "engine/paced_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/destination_opener.h"
#include "engine/download_stream_writer.h"
#include "engine/source_sender.h"
#include "platform/file_error.h"
#include "platform/not_a_serial_line.h"
#include "platform/source_file.h"
#include "support/expected_stream.h"
#include "support/loopback_receiver.h"
#include "support/quick_settings.h"
#include "support/talking_line.h"
#include "support/temp_dir.h"

namespace {

using engine::AnswerPattern;
using engine::PacedStream;
using engine::Pacing;
using platform::FileError;
using std::chrono::milliseconds;
using testing_support::LoopbackReceiver;

// Records every call as a letter: W and the bytes written, F a flush, C the close.
class TracingStream : public engine::DestinationStream {
  public:
    // Holds the caller's string by reference because PacedStream takes the stream over: the trace
    // can still be read from outside, and it must outlive the stream.
    explicit TracingStream(std::string& trace) : trace_(trace) {}
    void Write(const char* bytes, size_t count) override {
        trace_ += "W" + std::string(bytes, count);
    }
    void Flush() override { trace_ += "F"; }
    void Close() override { trace_ += "C"; }

  private:
    std::string& trace_;
};

// Lets the sender run without anyone following its progress.
class NoAnswers : public engine::LineObserver {
  public:
    void LineSent(std::uint64_t, std::uint64_t) override {}
};

TEST(PacedStream, ACharacterDelaySendsEachByteAloneAndEveryRecordIsFlushedBeforeTheNext) {
    std::string trace;
    Pacing pacing;
    pacing.charDelay = milliseconds(1);
    pacing.lineDelay = milliseconds(1);
    PacedStream stream(std::make_unique<TracingStream>(trace), pacing, "trace", milliseconds(5));
    stream.Write("ab", 2);
    stream.Write("c\r\n", 3);
    stream.Close();
    // Each Write call is one record here. "ab" goes out as two single-byte writes and is flushed
    // before "c" starts; the second record, CR and LF included, is treated the same way, and the
    // close comes last.
    EXPECT_EQ(trace, "WaWbFWcW\rW\nFC");
}

// The whole stream through the engine's own writer to a loopback device that answers.
class Handshake : public ::testing::Test {
  protected:
    void Send(LoopbackReceiver& device, const Pacing& pacing) {
        Send({engine::Destination::Kind::NetworkHost, "127.0.0.1"}, device.Port(), pacing);
    }
    // Sends body_ as a complete flash stream: the header first, then SendAfterHeader for the rest.
    // An error leaves as an exception, and unwinding then destroys the stream without Close.
    void Send(const engine::Destination& destination, std::uint16_t port, const Pacing& pacing) {
        engine::TransferSettings settings = testing_support::QuickSettings(port);
        // Set before the destination is opened, because opening refuses a local device that is not
        // a serial line when answers are wanted.
        settings.readsAnswers = true;
        engine::OpenedDestination opened = engine::OpenDestination(destination, settings);
        // ASSERT returns from this helper alone; the calling test goes on and fails in its own
        // checks.
        ASSERT_NE(opened.stream, nullptr);
        PacedStream stream(std::move(opened.stream), pacing, destination.text, milliseconds(10));
        platform::SourceFile source(dir_.Write("main.hex", body_));
        engine::DownloadStreamWriter writer(stream, engine::FileKind::Flash);
        writer.WriteHeader();
        NoAnswers progress;
        engine::SendAfterHeader(writer, source.Lines(), progress);
        stream.Close();
    }

    // The answer is matched as plain text and the refusal as a pattern, so "NAK 7" ends the
    // transfer whatever its number. 300 ms is the wait allowed for an answer.
    static Pacing Expecting(const char* answer) {
        Pacing pacing;
        pacing.expect = AnswerPattern::Text(answer);
        pacing.nak = AnswerPattern::Regex("NAK [0-9]+");
        pacing.expectTimeout = milliseconds(300);
        return pacing;
    }

    testing_support::TempDir dir_;
    const std::string body_ = "S1130000\r\nS1130010\r\nS1130020\r\nS9030000FC\r\n";
};

TEST_F(Handshake, ASerialDeviceIsReadForItsAnswersToo) {
    testing_support::TalkingLine device("", "OK\r\n");
    Send({engine::Destination::Kind::LocalDevice, device.Path()}, 0, Expecting("OK"));
    EXPECT_EQ(device.Received(), testing_support::FlashStream(body_));
}

TEST_F(Handshake, AnswersFromAFileOrPipeAreRefusedBeforeAnythingIsWritten) {
    const std::string file = dir_.Write("device.bin", "");
    engine::TransferSettings settings = testing_support::QuickSettings();
    settings.readsAnswers = true;
    // The refusal comes from opening, before any stream is handed out, which is why the file is
    // still empty below.
    EXPECT_THROW(engine::OpenDestination({engine::Destination::Kind::LocalDevice, file}, settings),
                 platform::NotASerialLine);
    EXPECT_EQ(testing_support::ReadAll(file), "");
}

TEST_F(Handshake, EveryRecordWaitsForTheAnswerAndTheWholeStreamArrives) {
    LoopbackReceiver::Options options;
    options.answer = "OK\r\n";
    LoopbackReceiver device(options);
    Send(device, Expecting("OK"));
    ASSERT_TRUE(device.WaitUntilClosed());
    // The whole stream must match, so waiting for answers neither drops nor repeats a record.
    EXPECT_EQ(device.Received(), testing_support::FlashStream(body_));
}

TEST_F(Handshake, ARefusalEndsTheTransferQuotingTheDevice) {
    LoopbackReceiver::Options options;
    options.answer = "OK\r\n";
    options.refuseAt = 4;  // header, S0 record, then the second line of the file
    options.refusal = "NAK 7\r\n";
    LoopbackReceiver device(options);
    try {
        Send(device, Expecting("OK"));
        FAIL() << "a refused record passed";
    } catch (const FileError& error) {
        // The fourth answer belongs to the second line of the file, because the header and the S0
        // record used up the first two. The device's words are quoted with CR and LF written as
        // escapes.
        EXPECT_NE(error.Description().find("refused line 2 of the file: it said \"NAK 7\\r\\n\""),
                  std::string::npos)
            << error.Description();
    }
    // The exception destroyed the stream inside Send, which closed the connection, so this wait
    // ends and the received bytes are final.
    ASSERT_TRUE(device.WaitUntilClosed());
    // S1130020 is the third line, the one after the refused record.
    EXPECT_EQ(device.Received().find("S1130020"), std::string::npos) << "sent past the refusal";
}

TEST_F(Handshake, ASilentDeviceFailsAtTheAnswerBound) {
    // Without an answer option the receiver stays silent. The header is the first thing to need an
    // answer, so the transfer stops there and the message names the header, the expected text and
    // the 300 ms from Expecting.
    LoopbackReceiver device;
    try {
        Send(device, Expecting("OK"));
        FAIL() << "a device that never answered was sent to";
    } catch (const FileError& error) {
        EXPECT_NE(error.Description().find(
                      "did not answer the header with \"OK\" within 300 ms; it said nothing"),
                  std::string::npos)
            << error.Description();
    }
}

}  // namespace
