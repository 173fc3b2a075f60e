// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/parallel_record_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_error.h"
#include "send/check/job_threads.h"
#include "send/check/line_end_count.h"
#include "send/check/source_line.h"

namespace check {

namespace {

// Where the unfinished line at the end of [text, text + length) begins: after its last LF.
std::size_t AfterLastLineFeed(const char* text, std::size_t length) {
    for (std::size_t at = length; at > 0; --at)
        if (text[at - 1] == '\n') return at;
    return 0;
}

// How much the reading thread reads of the end of a piece to find where its lines end.
constexpr std::size_t kProbeBytes = 4096;

// Bytes read once are read again; only a file cut meanwhile gives fewer.
[[noreturn]] void CutWhileChecked(const platform::ByteSource& source) {
    throw platform::FileError(platform::FileErrorCause::EndOfFile, source.Path(), 0,
                              "The file became shorter while it was checked.");
}

// The lines of one read, from the unfinished line the read before left to the last LF (at
// the end of the file, to its end), checked by a checker of their own. A piece that reads
// itself reads the whole buffer, the unfinished line and the read, on its own thread, and
// looks through the read for NUL bytes there too.
class Piece : public Job {
  public:
    Piece(std::size_t errorLimit, bool strict) : errorLimit_(errorLimit), strict_(strict) {}

    struct Found {
        Found(std::size_t errorLimit, bool strict, SRecordChecker::Start start)
            : findings(errorLimit, strict), checker(findings, summary, start) {}
        FindingList findings;
        SRecordSummary summary;
        SRecordChecker checker;
        ScanTotals lines;  // its lines and line ends; bytes unused
    };

    std::vector<char> text;
    std::size_t linesLength = 0;
    bool atFileStart = false;
    std::optional<Found> found;

    // For a piece that reads itself: the source, where the piece starts in it and how much it
    // reads, and where in text the read begins, after the unfinished line.
    platform::ByteSource* source = nullptr;
    std::uint64_t offset = 0;
    std::size_t length = 0;
    std::size_t readFrom = 0;
    bool holdsNul = false;

    void Run() override {
        if (source != nullptr) ReadItself();
        found.emplace(
            errorLimit_, strict_,
            atFileStart ? SRecordChecker::Start::FileStart : SRecordChecker::Start::MidFile);
        EachLine(
            [&](const char* bytes, std::size_t length, std::uint64_t number) {
                CheckSourceLine(found->findings, found->checker, bytes, length, number,
                                atFileStart && number == 1);
            },
            &found->lines);
    }

    // Calls line(bytes, length, number) for each line, numbered from 1, and counts the lines
    // and their line ends into counted when given.
    template <typename OnLine>
    void EachLine(OnLine&& line, ScanTotals* counted = nullptr) const {
        ScanTotals lines;
        const char* const bytes = text.data();
        const std::size_t rest =
            SplitLines(bytes, linesLength, [&](const char* at, std::size_t length) {
                line(at, length, ++lines.lines);
                ++lines.lineFeeds;
                lines.crLineFeeds += at[length] == '\r';
            });
        if (rest < linesLength) line(bytes + rest, linesLength - rest, ++lines.lines);
        if (counted != nullptr) *counted = lines;
    }

  private:
    void ReadItself() {
        if (ReadFully(*source, offset, text.data(), length) != length) CutWhileChecked(*source);
        holdsNul = std::memchr(text.data() + readFrom, '\0', length - readFrom) != nullptr;
    }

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
    // Where the read of a buffer of size bytes, from the unfinished line at lineStart with
    // what was read up to readEnd, would end its lines: after the last LF it would read.
    // None when it would read the end of the file, or no LF at all.
    std::optional<std::uint64_t> LinesEndOfRead(std::uint64_t lineStart, std::uint64_t readEnd,
                                                std::size_t size);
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
    std::uint64_t lineFeedsMerged_ = 0;
    std::uint64_t crLineFeedsMerged_ = 0;
    std::vector<char> probe_;
    std::deque<std::unique_ptr<Piece>> running_;
    std::vector<std::unique_ptr<Piece>> spare_;
    // Last, so that it stops its threads before the pieces they read go.
    JobThreads threads_;
};

// Reads as ScanLines reads, a buffer at a time from the unfinished line on, but for the
// common read, whose lines end well before the end of the file, it reads only enough of the
// end to find its last LF and leaves the rest to the piece's own thread: then the reading
// thread touches each byte only where the observer sees it, in Merge.
ScanTotals ParallelRun::Run() {
    ScanTotals totals;
    std::size_t size = std::max<std::size_t>(how_.bufferSize, 1);
    std::uint64_t lineStart = 0;  // where the unfinished line starts; totals.bytes: read up to
    bool atFileStart = true;
    // Once the file is refused as a whole its lines are only counted: one a LF, and the last
    // line if the file does not end with one.
    std::uint64_t linesCounted = 0;
    ScanTotals feedsCounted;
    // The byte before the unfinished line where that is empty: '\n', or the last of a long
    // line that was dropped.
    char lastByte = '\n';
    for (;;) {
        if (!findings_.Closed()) {
            if (const auto linesEnd = LinesEndOfRead(lineStart, totals.bytes, size)) {
                std::unique_ptr<Piece> piece = TakePiece(size);
                piece->source = &source_;
                piece->offset = lineStart;
                piece->length = size;
                piece->readFrom = static_cast<std::size_t>(totals.bytes - lineStart);
                piece->linesLength = static_cast<std::size_t>(*linesEnd - lineStart);
                piece->atFileStart = atFileStart;
                atFileStart = false;
                totals.bytes = lineStart + size;
                lineStart = *linesEnd;
                lastByte = '\n';
                Hand(std::move(piece));
                continue;
            }
        }
        // This thread reads the buffer itself; the observer sees the reads before first.
        MergeAll();
        std::unique_ptr<Piece> current = TakePiece(size);
        char* const text = current->text.data();
        const std::size_t carry = static_cast<std::size_t>(totals.bytes - lineStart);
        if (ReadFully(source_, lineStart, text, carry) != carry) CutWhileChecked(source_);
        const std::size_t room = size - carry;
        const std::size_t got = ReadFully(source_, totals.bytes, text + carry, room);
        if (got > 0 && bytes_.Take(text + carry, got)) bytes_.RefuseAsNotText();
        const char byteBefore = carry > 0 ? text[carry - 1] : lastByte;
        totals.bytes += got;
        const bool atEnd = got < room;
        const std::size_t end = carry + got;
        if (end > 0) lastByte = text[end - 1];
        // The carry holds no LF, so the unfinished line starts in it unless this read ended a line.
        const std::size_t afterFeed = AfterLastLineFeed(text + carry, got);
        const std::size_t unfinished = afterFeed > 0 ? carry + afterFeed : 0;
        if (findings_.Closed()) {
            const LineEnds ends = CountLineEnds(text + carry, got, byteBefore);
            linesCounted += ends.lineFeeds;
            feedsCounted.lineFeeds += ends.lineFeeds;
            feedsCounted.crLineFeeds += ends.carriageReturnLineFeeds;
            if (atEnd) {
                if (lastByte != '\n') ++linesCounted;
                break;
            }
        } else if (atEnd) {
            if (end > 0) {
                current->linesLength = end;
                current->atFileStart = atFileStart;
                Hand(std::move(current));
            }
            break;
        } else if (unfinished > 0) {
            current->linesLength = unfinished;
            current->atFileStart = atFileStart;
            atFileStart = false;
            Hand(std::move(current));
        }
        if (current) spare_.push_back(std::move(current));
        lineStart += unfinished;
        if (totals.bytes - lineStart == size) {
            const FullBuffer next = WhenFull(size, !findings_.Closed());
            size = next.size;
            if (next.drop) lineStart = totals.bytes;
        }
    }
    MergeAll();
    totals.lines = linesMerged_ + linesCounted;
    totals.lineFeeds = lineFeedsMerged_ + feedsCounted.lineFeeds;
    totals.crLineFeeds = crLineFeedsMerged_ + feedsCounted.crLineFeeds;
    return totals;
}

std::optional<std::uint64_t> ParallelRun::LinesEndOfRead(std::uint64_t lineStart,
                                                         std::uint64_t readEnd, std::size_t size) {
    const std::uint64_t end = lineStart + size;
    // The end first, where the last LF nearly always is; then the rest of the read.
    std::uint64_t probeEnd = end;
    std::uint64_t probeStart = std::max(readEnd, end - std::min<std::uint64_t>(size, kProbeBytes));
    for (;;) {
        const std::size_t length = static_cast<std::size_t>(probeEnd - probeStart);
        if (probe_.size() < length) probe_.resize(length);
        if (ReadFully(source_, probeStart, probe_.data(), length) != length) return std::nullopt;
        if (const std::size_t afterFeed = AfterLastLineFeed(probe_.data(), length); afterFeed > 0)
            return probeStart + afterFeed;
        if (probeStart == readEnd) return std::nullopt;
        probeEnd = probeStart;
        probeStart = readEnd;
    }
}

std::unique_ptr<Piece> ParallelRun::TakePiece(std::size_t size) {
    // Twice as many pieces as threads keep them busy while this one reads on, also when the
    // system stops one of them for a while: on a shared machine it holds up only the merge.
    while (running_.size() >= 2 * std::size_t{how_.threads}) MergeOldest();
    std::unique_ptr<Piece> piece;
    if (spare_.empty()) {
        piece = std::make_unique<Piece>(how_.errorLimit, how_.strict);
    } else {
        piece = std::move(spare_.back());
        spare_.pop_back();
    }
    if (piece->text.size() < size) piece->text.resize(size);
    piece->source = nullptr;
    piece->holdsNul = false;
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
    if (piece.source != nullptr &&
        bytes_.TakeScanned(piece.text.data() + piece.readFrom, piece.length - piece.readFrom,
                           piece.holdsNul))
        bytes_.RefuseAsNotText();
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
    linesMerged_ += found.lines.lines;
    lineFeedsMerged_ += found.lines.lineFeeds;
    crLineFeedsMerged_ += found.lines.crLineFeeds;
}

}  // namespace

ScanTotals CheckRecordsInParallel(platform::ByteSource& source, const ParallelCheck& how,
                                  SourceBytes& bytes, FindingList& findings,
                                  SRecordChecker& checker) {
    return ParallelRun(source, how, bytes, findings, checker).Run();
}

}  // namespace check
