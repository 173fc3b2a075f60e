#include "send/check/parallel_record_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "send/check/job_threads.h"
#include "send/check/source_line.h"

namespace check {

namespace {

// Where the unfinished line at the end of [text, text + length) begins: after its last LF.
std::size_t AfterLastLineFeed(const char* text, std::size_t length) {
    for (std::size_t at = length; at > 0; --at)
        if (text[at - 1] == '\n') return at;
    return 0;
}

// The lines of one read, from the unfinished line the read before left to the last LF (at
// the end of the file, to its end), checked by a checker of their own.
class Piece : public Job {
  public:
    Piece(std::size_t errorLimit, bool strict) : errorLimit_(errorLimit), strict_(strict) {}

    struct Found {
        Found(std::size_t errorLimit, bool strict, SRecordChecker::Start start)
            : findings(errorLimit, strict), checker(findings, summary, start) {}
        FindingList findings;
        SRecordSummary summary;
        SRecordChecker checker;
        std::uint64_t lines = 0;
    };

    std::vector<char> text;
    std::size_t linesLength = 0;
    bool atFileStart = false;
    std::optional<Found> found;

    void Run() override {
        found.emplace(errorLimit_, strict_, atFileStart ? SRecordChecker::Start::FileStart
                                               : SRecordChecker::Start::MidFile);
        found->lines = EachLine([&](const char* bytes, std::size_t length, std::uint64_t number) {
            CheckSourceLine(found->findings, found->checker, bytes, length, number,
                            atFileStart && number == 1);
        });
    }

    // Calls line(bytes, length, number) for each line, numbered from 1; returns how many.
    template <typename OnLine>
    std::uint64_t EachLine(OnLine&& line) const {
        std::uint64_t number = 0;
        const char* const bytes = text.data();
        const std::size_t rest =
            SplitLines(bytes, linesLength,
                       [&](const char* at, std::size_t length) { line(at, length, ++number); });
        if (rest < linesLength) line(bytes + rest, linesLength - rest, ++number);
        return number;
    }

  private:
    std::size_t errorLimit_;
    bool strict_;
};

class ParallelRun {
  public:
    ParallelRun(platform::ByteSource& source, const ParallelCheck& how, SourceBytes& bytes,
                FindingList& findings, SRecordChecker& checker)
        : source_(source),
          how_(how),
          bytes_(bytes),
          findings_(findings),
          checker_(checker),
          threads_(how.threads) {}

    ScanTotals Run();

  private:
    std::unique_ptr<Piece> TakePiece(std::size_t size);
    void Hand(std::unique_ptr<Piece> piece);
    void MergeOldest();
    void MergeAll();
    void Merge(Piece& piece);

    platform::ByteSource& source_;
    const ParallelCheck& how_;
    SourceBytes& bytes_;
    FindingList& findings_;
    SRecordChecker& checker_;
    std::uint64_t linesMerged_ = 0;
    std::deque<std::unique_ptr<Piece>> running_;
    std::vector<std::unique_ptr<Piece>> spare_;
    // Last, so that it stops its threads before the pieces they read go.
    JobThreads threads_;
};

ScanTotals ParallelRun::Run() {
    ScanTotals totals;
    std::size_t size = std::max<std::size_t>(how_.bufferSize, 1);
    std::unique_ptr<Piece> current = TakePiece(size);
    std::size_t carry = 0;  // the unfinished line at the front of current
    bool atFileStart = true;
    // Once the file is refused as a whole its lines are only counted: one a LF, and the last
    // line if the file does not end with one.
    std::uint64_t linesCounted = 0;
    char lastByte = '\n';
    for (;;) {
        if (current->text.size() < size) current->text.resize(size);
        char* const text = current->text.data();
        const std::size_t room = size - carry;
        const std::size_t got = ReadFully(source_, totals.bytes, text + carry, room);
        if (got > 0 && bytes_.Take(text + carry, got)) {
            // The lines of the reads before are checked before the refusal, as ScanLines has it.
            MergeAll();
            bytes_.RefuseAsNotText();
        }
        totals.bytes += got;
        if (got > 0) lastByte = text[carry + got - 1];
        const bool atEnd = got < room;
        const std::size_t end = carry + got;
        // The carry holds no LF, so the unfinished line starts in it unless this read ended a line.
        const std::size_t afterFeed = AfterLastLineFeed(text + carry, got);
        const bool newLines = afterFeed > 0;
        const std::size_t unfinished = newLines ? carry + afterFeed : 0;
        if (findings_.Closed()) {
            linesCounted += static_cast<std::uint64_t>(std::count(text + carry, text + end, '\n'));
            if (atEnd) {
                if (lastByte != '\n') ++linesCounted;
                break;
            }
            std::memmove(text, text + unfinished, end - unfinished);
        } else if (atEnd) {
            if (end > 0) {
                current->linesLength = end;
                current->atFileStart = atFileStart;
                Hand(std::move(current));
            }
            break;
        } else if (newLines) {
            std::unique_ptr<Piece> next = TakePiece(size);
            std::memcpy(next->text.data(), text + unfinished, end - unfinished);
            current->linesLength = unfinished;
            current->atFileStart = atFileStart;
            atFileStart = false;
            Hand(std::move(current));
            current = std::move(next);
        }
        carry = end - unfinished;
        if (carry == size) {
            const FullBuffer next = WhenFull(size, !findings_.Closed());
            size = next.size;
            if (next.drop) carry = 0;
        }
    }
    MergeAll();
    totals.lines = linesMerged_ + linesCounted;
    return totals;
}

std::unique_ptr<Piece> ParallelRun::TakePiece(std::size_t size) {
    // One piece more than there are threads keeps them busy while this one reads the next.
    while (running_.size() >= std::size_t{how_.threads} + 1) MergeOldest();
    std::unique_ptr<Piece> piece;
    if (spare_.empty()) {
        piece = std::make_unique<Piece>(how_.errorLimit, how_.strict);
    } else {
        piece = std::move(spare_.back());
        spare_.pop_back();
    }
    if (piece->text.size() < size) piece->text.resize(size);
    return piece;
}

void ParallelRun::Hand(std::unique_ptr<Piece> piece) {
    threads_.Start(*piece);
    running_.push_back(std::move(piece));
    while (!running_.empty() && threads_.Done(*running_.front())) MergeOldest();
}

void ParallelRun::MergeOldest() {
    std::unique_ptr<Piece> piece = std::move(running_.front());
    running_.pop_front();
    Merge(*piece);
    piece->found.reset();
    spare_.push_back(std::move(piece));
}

void ParallelRun::MergeAll() {
    while (!running_.empty()) MergeOldest();
}

void ParallelRun::Merge(Piece& piece) {
    threads_.Wait(piece);
    const Piece::Found& found = *piece.found;
    if (!findings_.Closed()) {
        if (found.checker.CanFollow(checker_)) {
            findings_.Append(found.findings, linesMerged_);
            checker_.Absorb(found.checker);
        } else {
            piece.EachLine([&](const char* bytes, std::size_t length, std::uint64_t number) {
                CheckSourceLine(findings_, checker_, bytes, length, linesMerged_ + number,
                                piece.atFileStart && number == 1);
            });
        }
    }
    linesMerged_ += found.lines;
}

}  // namespace

ScanTotals CheckRecordsInParallel(platform::ByteSource& source, const ParallelCheck& how,
                                  SourceBytes& bytes, FindingList& findings,
                                  SRecordChecker& checker) {
    return ParallelRun(source, how, bytes, findings, checker).Run();
}

}  // namespace check
