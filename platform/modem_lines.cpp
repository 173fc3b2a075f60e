// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/modem_lines.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "platform/file_error.h"

namespace platform {

namespace {

// Parses text into a ModemSequence, writes one back as text, and plays one on a serial line's
// control lines. Both parsers build their steps with the same helpers and refuse bad input with
// std::invalid_argument before anything is driven. The player remembers each line's state from
// before it first drove it, and Restore hands that back, so it has an effect only after Play.
constexpr long long kLongestPause = 60'000;

std::chrono::milliseconds Milliseconds(const std::string& text, const std::string& what) {
    // Five digits at most keep std::stoll from overflowing: "60000" passes, "60001" fails the
    // range test, and "000100" is refused for its length.
    bool digits = !text.empty() && text.size() <= 5;
    for (const char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits || std::stoll(text) > kLongestPause)
        throw std::invalid_argument(what + " takes milliseconds from 0 to " +
                                    std::to_string(kLongestPause) + ", not \"" + text + "\"");
    return std::chrono::milliseconds(std::stoll(text));
}

bool LineState(const std::string& text, const std::string& step) {
    if (text == "1" || text == "on") return true;
    if (text == "0" || text == "off") return false;
    throw std::invalid_argument("\"" + step + "\": a line is set to 1 (on) or 0 (off)");
}

ModemStep Set(ModemLine line, bool on) { return {ModemStep::Kind::Set, line, on, {}}; }
// The line and state are fixed fillers; ModemStep's comparison includes them, so two equal pauses
// compare equal.
ModemStep Wait(std::chrono::milliseconds pause) {
    return {ModemStep::Kind::Wait, ModemLine::Dtr, false, pause};
}

// Splits at the first equals sign and trims nothing, so "dtr=1=0" fails on the value "1=0" and "
// rts=1" on its name.
ModemStep StepFrom(const std::string& step) {
    const std::size_t equals = step.find('=');
    if (equals == std::string::npos)
        throw std::invalid_argument("\"" + step +
                                    "\" is no step: write dtr=0|1, rts=0|1 or wait=MS");
    const std::string name = step.substr(0, equals);
    const std::string value = step.substr(equals + 1);
    if (name == "dtr") return Set(ModemLine::Dtr, LineState(value, step));
    if (name == "rts") return Set(ModemLine::Rts, LineState(value, step));
    if (name == "wait") return Wait(Milliseconds(value, "wait"));
    throw std::invalid_argument("\"" + name + "\" is no step: the steps are dtr, rts and wait");
}

}  // namespace

const char* ModemLineName(ModemLine line) { return line == ModemLine::Dtr ? "DTR" : "RTS"; }

ModemSequence ParseModemSequence(const std::string& text) {
    ModemSequence sequence;
    std::size_t start = 0;
    // The test includes text.size() so that an empty list or a trailing comma yields an empty
    // step, which StepFrom refuses: "dtr=0," goes round again with start 6.
    while (start <= text.size()) {
        // With no comma left, npos is cut to the text's size, and start then moves past it and
        // ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        sequence.push_back(StepFrom(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return sequence;
}

ModemSequence ParseModemLineSetting(ModemLine line, const std::string& text) {
    if (text == "on") return {Set(line, true)};
    if (text == "off") return {Set(line, false)};
    const std::string pulse = "pulse:";
    if (text.rfind(pulse, 0) == 0)
        return {Set(line, true), Wait(Milliseconds(text.substr(pulse.size()), "pulse")),
                Set(line, false)};
    throw std::invalid_argument("\"" + text + "\": a line is set on, off or pulse:MS");
}

std::string ModemSequenceText(const ModemSequence& sequence) {
    std::string text;
    for (const ModemStep& step : sequence) {
        if (!text.empty()) text += ',';
        if (step.kind == ModemStep::Kind::Wait)
            text += "wait=" + std::to_string(step.pause.count());
        else
            text +=
                std::string(step.line == ModemLine::Dtr ? "dtr=" : "rts=") + (step.on ? "1" : "0");
    }
    return text;
}

void ModemSequencePlayer::Play(const ModemSequence& sequence) {
    for (const ModemStep& step : sequence) {
        if (step.kind == ModemStep::Kind::Wait) {
            pause_(step.pause);
            continue;
        }
        std::optional<bool>& saved = step.line == ModemLine::Dtr ? savedDtr_ : savedRts_;
        // Saved only the first time and before driving, so "dtr=0,dtr=1" still restores the state
        // found, even if Set raises.
        if (!saved) saved = lines_.IsOn(step.line);
        lines_.Set(step.line, step.on);
    }
}

void ModemSequencePlayer::Restore() {
    // The saved state is cleared before the line is driven, so a second Restore does nothing and a
    // later Play reads the state afresh.
    if (const std::optional<bool> dtr = std::exchange(savedDtr_, std::nullopt))
        lines_.Set(ModemLine::Dtr, *dtr);
    if (const std::optional<bool> rts = std::exchange(savedRts_, std::nullopt))
        lines_.Set(ModemLine::Rts, *rts);
}

void ModemSequencePlayer::RestoreNow() noexcept {
    try {
        Restore();
    } catch (const FileError&) {
        // A line that is going away keeps whatever state it has.
    }
}

}  // namespace platform
