// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/paced_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/precise_timers.h"

namespace engine {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The device's words as a message can show them: printable bytes as they are, the rest as
// escapes, the tail cut to a length a line can hold.
std::string Quoted(const std::string& said) {
    constexpr size_t kShown = 200;
    const size_t start = said.size() > kShown ? said.size() - kShown : 0;
    std::string text = start > 0 ? "\"..." : "\"";
    for (size_t i = start; i < said.size(); ++i) {
        const auto byte = static_cast<unsigned char>(said[i]);
        if (byte == '\r') {
            text += "\\r";
        } else if (byte == '\n') {
            text += "\\n";
        } else if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += static_cast<char>(byte);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    return text + "\"";
}

}  // namespace

PacedStream::PacedStream(std::unique_ptr<DestinationStream> inner, Pacing pacing, std::string name,
                         milliseconds hookInterval, PacedRecords records)
    : inner_(std::move(inner)),
      pacing_(std::move(pacing)),
      name_(std::move(name)),
      hookInterval_(hookInterval),
      records_(std::move(records)) {
    if (pacing_.lineDelay.count() > 0 || pacing_.charDelay.count() > 0)
        platform::AskForPreciseTimers();
}

void PacedStream::Write(const char* bytes, size_t count) {
    if (recordOpen_) FinishRecord();
    recordOpen_ = true;
    flushed_ = false;
    ++written_;
    if (pacing_.charDelay.count() == 0) {
        inner_->Write(bytes, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) Pause(pacing_.charDelay);
        inner_->Write(bytes + i, 1);
    }
}

void PacedStream::Close() {
    closing_ = true;
    if (recordOpen_) {
        try {
            FinishRecord();
        } catch (...) {
            try {
                inner_->Abandon();
            } catch (const platform::FileError&) {
                // the failure that ended the pacing is the one to report
            }
            throw;
        }
    }
    inner_->Close();
}

void PacedStream::FinishRecord() {
    recordOpen_ = false;
    // The writer flushes most records itself; the rest are flushed before the pause.
    if (!flushed_) Flush();
    Pause(pacing_.lineDelay);
    if (pacing_.ReadsAnswers()) AwaitAnswer();
}

void PacedStream::AwaitAnswer() {
    // Without an answer to wait for, a refusal is looked for in what has come so far.
    const milliseconds patience = pacing_.expect ? pacing_.expectTimeout : milliseconds::zero();
    const auto deadline = Clock::now() + patience;
    std::size_t firstEnd = 0;  // the ends of matches before it have been looked at
    char buffer[4096];
    for (;;) {
        if (Found(pacing_.nak, firstEnd))
            Fail("nak", "The device refused " + RecordName() + ": it said " + Quoted(answer_) + ".");
        if (Found(pacing_.expect, firstEnd)) break;
        firstEnd = answer_.size() + 1;
        const auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        const size_t got =
            inner_->Receive(buffer, sizeof buffer, std::max(remaining, milliseconds::zero()));
        if (got == 0 && remaining <= milliseconds::zero()) {
            if (!pacing_.expect) break;
            Fail("no-answer", "The device did not answer " + RecordName() + " with " +
                                  Quoted(pacing_.expect->Shown()) + " within " +
                                  std::to_string(pacing_.expectTimeout.count()) + " ms; it said " +
                                  (answer_.empty() ? std::string("nothing") : Quoted(answer_)) +
                                  ".");
        }
        Keep(buffer, got, firstEnd);
    }
    answer_.clear();
}

// Looked at a slice at a time, so that an interruption is seen while a long answer is.
bool PacedStream::Found(const std::optional<AnswerPattern>& pattern, std::size_t firstEnd) const {
    if (!pattern) return false;
    constexpr std::size_t kSlice = 4096;
    for (std::size_t from = firstEnd; from <= answer_.size(); from += kSlice) {
        const std::size_t to = std::min(answer_.size(), from + kSlice - 1);
        if (pattern->EndsIn(std::string_view(answer_).substr(0, to), from)) return true;
        platform::CallBlockingHookIfDue(hookInterval_);
    }
    return false;
}

void PacedStream::Keep(const char* bytes, std::size_t count, std::size_t& firstEnd) {
    answer_.append(bytes, count);
    // A device that chatters without ever answering must not grow this for ever.
    constexpr size_t kKept = 64 * 1024;
    if (answer_.size() <= kKept) return;
    const std::size_t dropped = answer_.size() - kKept;
    answer_.erase(0, dropped);
    firstEnd = firstEnd > dropped ? firstEnd - dropped : 0;
}

std::string PacedStream::RecordName() const {
    if (closing_) return "the terminator";
    if (written_ == 1) return "the header";
    const std::uint64_t framing = records_.kind == FileKind::Flash ? 2 : 1;
    if (records_.kind == FileKind::Flash && written_ == 2) return "the S0 record";
    return "line " + std::to_string(written_ - framing) + " of " + records_.fileName;
}

void PacedStream::Pause(milliseconds time) const {
    if (time.count() > 0) platform::SleepWithHook(time, hookInterval_);
}

void PacedStream::Fail(const char* kind, const std::string& what) const {
    throw platform::FileError(platform::FileErrorCause::Generic, name_, EPROTO, what)
        .WithKind(kind);
}

}  // namespace engine
