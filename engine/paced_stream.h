// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "engine/destination_stream.h"
#include "engine/file_kind.h"
#include "engine/pacing.h"

namespace engine {

// What the records written through a PacedStream are: the stream of a file of that kind,
// named so in messages.
struct PacedRecords {
    FileKind kind = FileKind::Flash;
    std::string fileName = "the file";
};

// A destination that serves a slow device: it paces the records written through it and,
// when asked, waits for the device's answer to each one. Every wait calls the blocking hook.
// A refusal, a wrong answer past its time, or no answer at all raise a FileError that
// quotes what the device said and names the record as the user knows it: the header, the
// S0 record, a line of the file, the terminator.
class PacedStream : public DestinationStream {
  public:
    // inner must have been opened to read answers when pacing expects any; name is the
    // target as errors show it.
    PacedStream(std::unique_ptr<DestinationStream> inner, Pacing pacing, std::string name,
                std::chrono::milliseconds hookInterval, PacedRecords records = {});

    // One record: the pacing of the record before it is finished first.
    void Write(const char* bytes, size_t count) override;
    void Flush() override {
        inner_->Flush();
        flushed_ = true;
    }
    // Finishes the last record's pacing, then closes.
    void Close() override;
    void Abandon() override { inner_->Abandon(); }
    bool WritesTo(const std::string& path) const override { return inner_->WritesTo(path); }
    std::optional<std::uint64_t> Unacknowledged() const override {
        return inner_->Unacknowledged();
    }
    std::optional<std::uint64_t> HandedOn() const override { return inner_->HandedOn(); }

  private:
    void FinishRecord();
    void AwaitAnswer();
    bool Found(const std::optional<AnswerPattern>& pattern, std::size_t firstEnd) const;
    void Keep(const char* bytes, std::size_t count, std::size_t& firstEnd);
    std::string RecordName() const;
    void Pause(std::chrono::milliseconds time) const;
    [[noreturn]] void Fail(const char* kind, const std::string& what) const;

    std::unique_ptr<DestinationStream> inner_;
    Pacing pacing_;
    std::string name_;
    std::chrono::milliseconds hookInterval_;
    PacedRecords records_;
    bool recordOpen_ = false;
    bool closing_ = false;       // the record to finish is the last, the terminator
    bool flushed_ = false;       // since the record was written
    std::uint64_t written_ = 0;  // records
    std::string answer_;         // what the device has said since the last record was answered
};

}  // namespace engine
