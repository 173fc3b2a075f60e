// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/source_bytes.h"

#include <strings.h>

namespace check {

namespace {

// Passes each block of the source to the observer, if there is one, and then to the sniffer, whose
// verdict is the return value. RefuseAsNotText turns that verdict into a finding, which mentions
// TrueType when an Altera file's name ends in .ttf in either case.
bool EndsWithTtf(const std::string& name) {
    return name.size() >= 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".ttf") == 0;
}

}  // namespace

bool SourceBytes::Take(const char* bytes, std::size_t count) {
    // The observer gets the block even when the sniffer then rejects it.
    if (options_.observer) options_.observer(bytes, count);
    return sniffer_.Feed(bytes, count);
}

bool SourceBytes::TakeScanned(const char* bytes, std::size_t count, bool holdsNul) {
    if (options_.observer) options_.observer(bytes, count);
    return sniffer_.FeedScanned(bytes, count, holdsNul);
}

void SourceBytes::RefuseAsNotText() {
    std::string message = std::string("not a text file: ") + sniffer_.Reason();
    if (kind_ == engine::FileKind::Altera && EndsWithTtf(displayName_))
        message += " (.ttf is also the extension of TrueType fonts)";
    findings_.RefuseWhole(0, 0, std::move(message));
}

}  // namespace check
