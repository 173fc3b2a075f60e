// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The two control lines a serial line drives towards the device, which benches wire to a
// board's reset and boot-mode pins.
enum class ModemLine { Dtr, Rts };

const char* ModemLineName(ModemLine line);

// One step of an ordered list: drive a line on or off, or wait.
struct ModemStep {
    enum class Kind { Set, Wait };
    Kind kind = Kind::Set;
    ModemLine line = ModemLine::Dtr;
    bool on = false;
    std::chrono::milliseconds pause{0};

    bool operator==(const ModemStep& other) const {
        return kind == other.kind && line == other.line && on == other.on && pause == other.pause;
    }
};
using ModemSequence = std::vector<ModemStep>;

// Reads a list such as "dtr=0,rts=1,wait=100,rts=0,wait=50": dtr and rts take 0 or 1 (or
// off and on), wait takes milliseconds. Raises std::invalid_argument saying what is wrong.
ModemSequence ParseModemSequence(const std::string& text);
// Reads one line's setting: on, off, or pulse:MS (on for MS milliseconds, then off).
ModemSequence ParseModemLineSetting(ModemLine line, const std::string& text);
// The sequence as the command line writes it.
std::string ModemSequenceText(const ModemSequence& sequence);

// A serial line's control lines as its system sets them. Raises a FileError when the
// driver does not let them be read or set.
class ModemLines {
  public:
    virtual ~ModemLines() = default;
    virtual bool IsOn(ModemLine line) = 0;
    virtual void Set(ModemLine line, bool on) = 0;
};

// Plays a sequence on a line that has been opened and set up, before the first byte, and
// puts each line it drove back as it found it. pause waits (calling the blocking hook).
class ModemSequencePlayer {
  public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    ModemSequencePlayer(ModemLines& lines, Pause pause) : lines_(lines), pause_(std::move(pause)) {}

    // Reads a line's state before driving it the first time.
    void Play(const ModemSequence& sequence);
    // Drives back what Play changed; raises what the driver raises.
    void Restore();
    // As Restore, for a line that is going away: a failure leaves the line as it is.
    void RestoreNow() noexcept;

  private:
    ModemLines& lines_;
    Pause pause_;
    std::optional<bool> savedDtr_;
    std::optional<bool> savedRts_;
};

}  // namespace platform
