// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lab {

// Follows a download stream byte by byte, as it arrives in pieces of any size, and finds the
// first place where it breaks the format: a header of either kind, for Flash the S0 record,
// lines closed by CR LF, the terminator, and nothing after it.
class StreamChecker {
  public:
    enum class Kind { Unknown, Flash, Altera };

    // Called after the header, after each line (the S0 record included) and after the
    // terminator: the moments a device that answers lines would answer.
    using LineEnded = std::function<void()>;

    explicit StreamChecker(LineEnded lineEnded = {}) : lineEnded_(std::move(lineEnded)) {}

    void Feed(const char* bytes, std::size_t count);
    // The stream has ended: a missing or incomplete terminator becomes the problem.
    void Finish();

    Kind StreamKind() const { return kind_; }
    bool Terminated() const { return state_ == State::AfterTerminator; }
    bool Broken() const { return !problem_.empty(); }
    // The first thing wrong with the stream, with the byte offset where it was seen; empty
    // while everything is in order.
    const std::string& Problem() const { return problem_; }
    // The lines between the header (and S0 record) and the terminator.
    std::uint64_t DataLines() const { return dataLines_; }
    std::uint64_t Bytes() const { return offset_; }

  private:
    enum class State { Header, S0Record, LineStart, InLine, AfterCr, AfterDot, AfterTerminator };

    void Take(char byte);
    void TakeHeader(char byte);
    void TakeS0(char byte);
    void TakeLineByte(char byte);
    void EndLine();
    void Fail(const std::string& what);

    LineEnded lineEnded_;
    State state_ = State::Header;
    Kind kind_ = Kind::Unknown;
    std::size_t matched_ = 0;       // bytes of the header or S0 record matched so far
    std::uint64_t lineLength_ = 0;  // bytes of the current line before its CR
    bool lineIsDot_ = false;
    std::uint64_t dataLines_ = 0;
    std::uint64_t offset_ = 0;
    std::string problem_;
};

const char* KindName(StreamChecker::Kind kind);

}  // namespace lab
