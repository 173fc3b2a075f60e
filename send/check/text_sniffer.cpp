// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/text_sniffer.h"

#include <algorithm>
#include <cstring>

namespace check {

namespace {

// Takes the source block by block and answers true once, at the call that shows the file to be
// binary. A NUL counts wherever it stands, while control bytes are counted until the sample is
// full, when Judge weighs them; Finish has a shorter file judged.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && (byte < '\t' || byte > '\r')) || byte == 0x7F;
}

}  // namespace

bool TextSniffer::Feed(const char* bytes, std::size_t count) {
    return FeedScanned(bytes, count, std::memchr(bytes, '\0', count) != nullptr);
}

bool TextSniffer::FeedScanned(const char* bytes, std::size_t count, bool holdsNul) {
    if (NotText()) return false;
    if (holdsNul) {
        sawNul_ = true;
        return true;
    }
    if (sampled_ >= kSampleBytes) return false;
    const std::size_t take = std::min(count, kSampleBytes - sampled_);
    controls_ += static_cast<std::size_t>(std::count_if(bytes, bytes + take, IsControl));
    sampled_ += take;
    return sampled_ == kSampleBytes && Judge();
}

bool TextSniffer::Finish() { return !NotText() && sampled_ < kSampleBytes && Judge(); }

bool TextSniffer::Judge() {
    // More than a tenth, in whole numbers: of 65536 bytes, 6553 controls pass and 6554 do not. An
    // empty file passes.
    tooManyControls_ = controls_ * 10 > sampled_;
    return tooManyControls_;
}

const char* TextSniffer::Reason() const {
    return sawNul_ ? "it holds a NUL byte"
                   : "more than a tenth of its first bytes are control bytes";
}

}  // namespace check
