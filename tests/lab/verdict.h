// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lab {

// What a simulated device made of one connection, as it writes it to its verdict file.
struct Verdict {
    int connection = 0;  // 1 for the first connection the device accepted
    std::string peer;    // address:port of the sender
    std::string kind;    // FLASH, ALTERA or unknown
    std::uint64_t bytes = 0;
    std::uint64_t dataLines = 0;
    std::string sha256;  // of every byte received, in lowercase hexadecimal
    bool terminated = false;
    std::string problem;  // the first break of the format; empty when the framing is sound
    // How the connection ended on the device's side: "closed after the terminator",
    // "peer closed", "peer reset", "held open", "stopped reading", "reset".
    std::string ending;
    // Steady-clock times in nanoseconds (CLOCK_MONOTONIC, the same for every process on
    // the machine): when the terminator arrived (0: never) and when the verdict was made.
    std::int64_t terminatorAtNs = 0;
    std::int64_t endedAtNs = 0;

    bool FramingSound() const { return problem.empty() && terminated; }
    std::string Summary() const;
};

std::string ToJson(const Verdict& verdict);
// Nothing when text is not a verdict.
std::optional<Verdict> VerdictFromJson(const std::string& text);

// Writes the verdict so that a reader never sees half of it.
void WriteVerdictFile(const std::string& path, const Verdict& verdict);
std::optional<Verdict> ReadVerdictFile(const std::string& path);

}  // namespace lab
