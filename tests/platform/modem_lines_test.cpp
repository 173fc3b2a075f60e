// SPDX-License-Identifier: GPL-3.0-or-later
// The control lines' sequence as the serial line plays it: in order, with each wait as
// long as asked, before anything else, and every line it drove put back as it was found.
// A pseudo-terminal has no control lines, so the lines here are a recording stand-in.
#include "platform/modem_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_error.h"

namespace {

using platform::ModemLine;
using platform::ModemSequencePlayer;

// Control lines that start as a bench leaves them and note every read, set and wait.
class RecordingLines : public platform::ModemLines {
  public:
    bool IsOn(ModemLine line) override {
        events.push_back(std::string("read ") + platform::ModemLineName(line));
        return line == ModemLine::Dtr ? dtr : rts;
    }
    void Set(ModemLine line, bool on) override {
        if (refuse) throw platform::FileError(platform::FileErrorCause::Generic, "/dev/ttyS9");
        events.push_back(std::string(platform::ModemLineName(line)) + (on ? " on" : " off"));
        (line == ModemLine::Dtr ? dtr : rts) = on;
    }
    ModemSequencePlayer::Pause Pause() {
        return [this](std::chrono::milliseconds pause) {
            events.push_back("wait " + std::to_string(pause.count()));
        };
    }

    bool dtr = true;
    bool rts = false;
    bool refuse = false;
    std::vector<std::string> events;
};

TEST(ModemSequence, IsPlayedInOrderAndTheLinesComeBackAsTheyWere) {
    const struct {
        const char* sequence;
        std::vector<std::string> played;
    } cases[] = {
        {"dtr=0,rts=1,wait=100,rts=0,wait=50",
         {"read DTR", "DTR off", "read RTS", "RTS on", "wait 100", "RTS off", "wait 50"}},
        {"wait=5,rts=1", {"wait 5", "read RTS", "RTS on"}},
        {"dtr=1,dtr=0,dtr=1", {"read DTR", "DTR on", "DTR off", "DTR on"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        RecordingLines lines;
        ModemSequencePlayer player(lines, lines.Pause());
        player.Play(platform::ParseModemSequence(c.sequence));
        EXPECT_EQ(lines.events, c.played);
        player.Restore();
        EXPECT_TRUE(lines.dtr);
        EXPECT_FALSE(lines.rts);
        const std::size_t afterRestore = lines.events.size();
        player.RestoreNow();
        EXPECT_EQ(lines.events.size(), afterRestore) << "restored once only";
    }
}

TEST(ModemSequence, APulseIsOnForItsTimeThenOff) {
    RecordingLines lines;
    ModemSequencePlayer player(lines, lines.Pause());
    player.Play(platform::ParseModemLineSetting(ModemLine::Rts, "pulse:250"));
    EXPECT_EQ(lines.events,
              (std::vector<std::string>{"read RTS", "RTS on", "wait 250", "RTS off"}));
}

TEST(ModemSequence, ALineThatRefusesRaisesAndRestoringNowDoesNot) {
    RecordingLines lines;
    ModemSequencePlayer player(lines, lines.Pause());
    player.Play(platform::ParseModemSequence("dtr=0"));
    lines.refuse = true;
    EXPECT_THROW(player.Play(platform::ParseModemSequence("rts=1")), platform::FileError);
    lines.refuse = true;
    player.RestoreNow();
    lines.refuse = false;
    player.Restore();
    EXPECT_FALSE(lines.dtr) << "a restore that failed is not tried again";
}

}  // namespace
