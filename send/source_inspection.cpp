// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/source_inspection.h"

#include <optional>
#include <vector>

#include "platform/sha256.h"
#include "send/check/check_source.h"
#include "send/interruption.h"
#include "send/stream_length.h"

namespace sender {

namespace {

constexpr size_t kReadSize = 256 * 1024;

// Moves on by what was really read, so short reads leave no gap; a read of 0 bytes is taken as the
// end.
void ReadWhole(platform::ByteSource& source, const check::ByteObserver& observer) {
    std::vector<char> buffer(kReadSize);
    std::uint64_t offset = 0;
    while (const size_t got = source.ReadAt(offset, buffer.data(), buffer.size())) {
        observer(buffer.data(), got);
        offset += got;
    }
}

}  // namespace

SourceChangedWhileChecked::SourceChangedWhileChecked(const std::string& path)
    : std::runtime_error("\"" + path +
                         "\" changed while it was being checked: another program wrote to it. "
                         "Send it again once it is written completely.") {}

// Takes the stamp, reads everything once, and compares the stamp again before any result is filled
// in. Both ways of reading go through the same observer, so the digest and the interruption test
// work with and without the check.
SourceInspection InspectSource(platform::SharedSource& source, const std::string& path,
                               engine::FileKind kind, CheckMode check, bool digest) {
    std::optional<platform::Sha256> sha256;
    if (digest) sha256.emplace();
    StreamLength length(kind);
    // The check counts the line ends itself, on its threads.
    const bool checking = check != CheckMode::None;
    // Stays a line feed when the source is empty.
    char last = '\n';
    // The digest and last both depend on the blocks arriving in file order.
    const check::ByteObserver observer = [&](const char* bytes, size_t count) {
        // Tested for each block, so a signal ends the reading of a long file early by an
        // exception.
        ThrowIfInterrupted();
        if (sha256) sha256->Update(bytes, count);
        // With the check on, TakeCounted supplies the totals below; taking the bytes here as well
        // would count them twice.
        if (!checking) length.Take(bytes, count);
        if (count > 0) last = bytes[count - 1];
    };
    SourceInspection inspection;
    inspection.stamp = source.Stamp();
    if (checking) {
        check::CheckOptions options;
        options.observer = observer;
        // Gives the check a second point, beside the observer, at which a signal can end it.
        options.beforeReread = [] { ThrowIfInterrupted(); };
        options.strict = check == CheckMode::Strict;
        inspection.report = check::CheckSource(source, path, kind, options);
        length.TakeCounted(inspection.report->bytes, inspection.report->lineFeeds,
                           inspection.report->crLineFeeds, last);
    } else {
        ReadWhole(source, observer);
    }
    // A write during the reads would have stamped the file before they read its bytes.
    if (source.Stamp() != inspection.stamp) throw SourceChangedWhileChecked(path);
    inspection.size = length.SourceBytes();
    // HexDigest ends the digest, so it has to come after the last block.
    if (sha256) inspection.sha256 = sha256->HexDigest();
    inspection.streamBytes = length.StreamBytes();
    return inspection;
}

}  // namespace sender
