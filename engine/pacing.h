// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>

#include "engine/answer_pattern.h"

namespace engine {

// How a slow device is served. Each record of the stream (the header, the S0 record, each
// line, the terminator) is one unit: after it has been flushed comes the line delay, then,
// when an answer is expected, the wait for it.
struct Pacing {
    std::chrono::milliseconds lineDelay{0};
    // Between the bytes of a record, which then go out one write a byte.
    std::chrono::milliseconds charDelay{0};
    // The answer that lets the next record go, and the one that ends the transfer.
    std::optional<AnswerPattern> expect;
    std::optional<AnswerPattern> nak;
    std::chrono::milliseconds expectTimeout{2000};

    bool ReadsAnswers() const { return expect.has_value() || nak.has_value(); }
    bool Any() const { return lineDelay.count() > 0 || charDelay.count() > 0 || ReadsAnswers(); }
};

}  // namespace engine
