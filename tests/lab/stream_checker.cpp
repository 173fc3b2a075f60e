// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/stream_checker.h"

#include <string_view>

#include "support/expected_stream.h"

namespace lab {

using testing_support::kAlteraHeader;
using testing_support::kFlashHeader;
using testing_support::kS0Record;

namespace {

// Anything but Flash gets the ALTERA header, so the kind must be settled before the call, as
// TakeHeader does.
std::string_view HeaderOf(StreamChecker::Kind kind) {
    return kind == StreamChecker::Kind::Flash ? kFlashHeader : kAlteraHeader;
}

}  // namespace

const char* KindName(StreamChecker::Kind kind) {
    switch (kind) {
        case StreamChecker::Kind::Flash:
            return "FLASH";
        case StreamChecker::Kind::Altera:
            return "ALTERA";
        case StreamChecker::Kind::Unknown:
            break;
    }
    return "unknown";
}

void StreamChecker::Feed(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // After the first problem, bytes are only counted: the problem keeps its offset while
        // Bytes() still grows.
        if (!Broken()) Take(bytes[i]);
        ++offset_;
    }
}

void StreamChecker::Finish() {
    if (Broken() || Terminated()) return;
    switch (state_) {
        case State::Header:
            Fail(offset_ == 0 ? "the stream is empty" : "the stream ends inside the header");
            return;
        case State::S0Record:
            Fail("the stream ends inside the S0 record");
            return;
        case State::AfterDot:
            Fail("the terminator lacks its zero byte");
            return;
        // LineStart, InLine and AfterCr end up here: complete lines or a cut one, but no closing
        // dot line.
        default:
            Fail("the stream ends without the terminator");
    }
}

// Feed advances offset_ only after Take returns, so a bad byte is reported by its zero-based
// position; from Finish the offset is the stream's length.
void StreamChecker::Fail(const std::string& what) {
    problem_ = what + " (at byte " + std::to_string(offset_) + ")";
}

void StreamChecker::Take(char byte) {
    switch (state_) {
        case State::Header:
            TakeHeader(byte);
            return;
        case State::S0Record:
            TakeS0(byte);
            return;
        case State::AfterTerminator:
            Fail("bytes follow the terminator");
            return;
        default:
            TakeLineByte(byte);
    }
}

void StreamChecker::TakeHeader(char byte) {
    // The first byte alone picks the kind, so a header that breaks later still reports FLASH or
    // ALTERA rather than unknown.
    if (matched_ == 0) {
        if (byte == kFlashHeader[0]) {
            kind_ = Kind::Flash;
        } else if (byte == kAlteraHeader[0]) {
            kind_ = Kind::Altera;
        } else {
            Fail("the stream does not start with a FLASH or ALTERA header");
            return;
        }
    }
    const std::string_view header = HeaderOf(kind_);
    if (byte != header[matched_]) {
        Fail(std::string("the ") + KindName(kind_) + " header is broken");
        return;
    }
    if (++matched_ < header.size()) return;
    // TakeS0 counts its own match from zero with the same field.
    matched_ = 0;
    state_ = kind_ == Kind::Flash ? State::S0Record : State::LineStart;
    if (lineEnded_) lineEnded_();
}

void StreamChecker::TakeS0(char byte) {
    if (byte != kS0Record[matched_]) {
        Fail("the S0 record after the FLASH header is missing or wrong");
        return;
    }
    if (++matched_ < kS0Record.size()) return;
    state_ = State::LineStart;
    if (lineEnded_) lineEnded_();
}

void StreamChecker::TakeLineByte(char byte) {
    // A line holding one dot is undecided until the next byte. On zero it was the terminator and
    // is not counted; otherwise it is counted late, and the byte in hand falls through to be read
    // as the start of the next line.
    if (state_ == State::AfterDot) {
        if (byte == '\0') {
            state_ = State::AfterTerminator;
            if (lineEnded_) lineEnded_();
            return;
        }
        // A line of a single dot that is not followed by the zero byte is an ordinary line.
        ++dataLines_;
        if (lineEnded_) lineEnded_();
        state_ = State::LineStart;
    }
    if (state_ == State::AfterCr) {
        if (byte != '\n') {
            Fail("a CR inside a line is not followed by LF");
            return;
        }
        EndLine();
        return;
    }
    if (byte == '\n') {
        Fail("a line ends in LF without CR");
        return;
    }
    if (byte == '\r') {
        state_ = State::AfterCr;
        return;
    }
    // Only a dot at the line's start sets the flag, and a second byte clears it: ".x" ends with
    // length 2 and false.
    lineIsDot_ = state_ == State::LineStart && byte == '.';
    ++lineLength_;
    state_ = State::InLine;
}

// An empty line gets here with length 0 and counts as data. For a lone dot the count and the
// callback wait, because TakeLineByte settles it on the next byte.
void StreamChecker::EndLine() {
    const bool dot = lineIsDot_ && lineLength_ == 1;
    lineLength_ = 0;
    lineIsDot_ = false;
    if (dot) {
        state_ = State::AfterDot;
        return;
    }
    ++dataLines_;
    state_ = State::LineStart;
    if (lineEnded_) lineEnded_();
}

}  // namespace lab
