// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/progress_text.h"

#include <cmath>
#include <cstdio>

namespace sender {

namespace {

// Holds 63 characters besides the terminator, and snprintf cuts off what is longer, so format must
// stay a short number with a unit.
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The whole number of percent done, 100 only once everything went.
int Percent(std::uint64_t sent, std::uint64_t total) {
    // This also answers for a total of 0, which would otherwise divide by zero below. The cast
    // drops the fraction: 2 of 3 bytes show as 66.
    if (sent >= total) return 100;
    return static_cast<int>(static_cast<double>(sent) * 100.0 / static_cast<double>(total));
}

// Two spaces follow each line feed, which sets the later lines of an error under its first one.
std::string Indented(const std::string& text) {
    std::string indented;
    for (const char c : text) {
        indented += c;
        if (c == '\n') indented += "  ";
    }
    return indented;
}

// "failed after 10 of 2048 bytes", for a network target "failed after 10 of 2048 bytes
// acknowledged, 512 sent", or "failed" when nothing went.
std::string Ending(const char* how, const TargetResult& result, std::uint64_t total) {
    // Bytes that were sent but not acknowledged still count as a start: with 0 acknowledged and
    // 512 sent the long form is used.
    if (result.bytes == 0 && result.bytesSent.value_or(0) == 0) return how;
    std::string text = std::string(how) + " after " + std::to_string(result.bytes) + " of " +
                       std::to_string(total) + " bytes";
    // Only a result that carries bytesSent tells acknowledged from sent bytes, so for the others
    // the text ends at "bytes".
    if (result.bytesSent) text += " acknowledged, " + std::to_string(*result.bytesSent) + " sent";
    return text;
}

}  // namespace

std::string FormatBytes(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // The bound on unit keeps the index inside kUnits, so 2048 TiB prints as "2048.0 TiB". 1536
    // bytes need no turn of the loop and give "1.5 KiB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return Printed("%.1f ", value) + kUnits[unit];
}

std::string FormatDuration(double seconds) {
    // Zero, negative and NaN seconds all become 0 here. Rounding up keeps a transfer with 0.3 s to
    // go at "0:01" instead of "0:00".
    const long long whole = seconds > 0 ? static_cast<long long>(std::ceil(seconds)) : 0;
    char text[32];
    // 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds, "1:02:03"; below an hour the
    // minutes are not padded.
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

// Builds each part as a separate text, an empty one where it does not apply, then clears parts
// until the joined line fits. Name and percent are not cleared, so the result can still be longer
// than width.
std::string LiveLine(const std::string& name, std::uint64_t sent, std::uint64_t total,
                     std::optional<std::uint64_t> acknowledged, double elapsedSeconds,
                     std::size_t width) {
    // What a network device acknowledged is what it has; what the system took may be megabytes
    // ahead of it.
    const std::uint64_t delivered = acknowledged.value_or(sent);
    // In the line's order; dropped where the width is short, the least useful first.
    enum Field { Percentage, Bytes, Sent, Rate, Left, kFields };
    std::string fields[kFields];
    fields[Percentage] = "  " + std::to_string(Percent(delivered, total)) + "%";
    fields[Bytes] = "  " + FormatBytes(delivered) + " of " + FormatBytes(total) +
                    (acknowledged ? " acknowledged" : "");
    if (acknowledged) fields[Sent] = " (" + FormatBytes(sent) + " sent)";
    // The first moments give no useful rate.
    if (elapsedSeconds >= 0.2 && delivered > 0) {
        // With 1000 of 3000 bytes delivered after 2 s the rate is 500 B/s, and the remaining 2000
        // bytes give "0:04 left". The condition above keeps the rate over zero, which the division
        // for the time left needs.
        const double rate = static_cast<double>(delivered) / elapsedSeconds;
        fields[Rate] = "  " + FormatBytes(static_cast<std::uint64_t>(rate)) + "/s";
        if (delivered < total)
            fields[Left] =
                "  " + FormatDuration(static_cast<double>(total - delivered) / rate) + " left";
    }
    // Captures fields by reference, so each call sees what the loop below has cleared so far.
    const auto joined = [&] {
        std::string line = name;
        for (const std::string& field : fields) line += field;
        return line;
    };
    // Sent goes before Bytes because its bracket continues the text of Bytes and would make no
    // sense alone. The width is compared with the length in bytes, not in characters.
    for (const Field least : {Sent, Rate, Bytes, Left}) {
        if (width == 0 || joined().size() <= width) break;
        fields[least].clear();
    }
    return joined();
}

std::string FinalLine(const std::string& name, const TargetResult& result, std::uint64_t total) {
    switch (result.status) {
        case ExitStatus::Success: {
            std::string line = name + "  done, " + std::to_string(result.bytes) + " bytes (" +
                               FormatBytes(result.bytes) + ") in " +
                               Printed("%.2f s", result.seconds);
            // A transfer too short to measure has no rate, and the test avoids dividing by zero.
            if (result.seconds > 0)
                line += ", " +
                        FormatBytes(static_cast<std::uint64_t>(static_cast<double>(result.bytes) /
                                                               result.seconds)) +
                        "/s";
            return line + "\n";
        }
        case ExitStatus::Interrupted:
            return name + "  " + Ending("interrupted", result, total) + ": " +
                   Indented(result.error) + "\n";
        // Every status other than Success and Interrupted is worded as a failure; result.error
        // tells them apart.
        default:
            return name + "  " + Ending("failed", result, total) + ": " + Indented(result.error) +
                   "\n";
    }
}

}  // namespace sender
