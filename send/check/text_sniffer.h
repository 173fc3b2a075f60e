// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace check {

// Tells a binary file from text as it is read: a NUL byte anywhere, or control bytes (other
// than tab, line ends, vertical tab and form feed) making up more than a tenth of the first
// 64 KiB. Text has next to none of them; random bytes hold NULs and about a ninth.
class TextSniffer {
  public:
    static constexpr std::size_t kSampleBytes = 64 * 1024;

    // Both return true when this call found the file is not text. Finish is for the end
    // of the file, for a file shorter than the sample.
    [[nodiscard]] bool Feed(const char* bytes, std::size_t count);
    // The same for bytes that another thread has looked through for NUL already.
    [[nodiscard]] bool FeedScanned(const char* bytes, std::size_t count, bool holdsNul);
    [[nodiscard]] bool Finish();

    bool NotText() const { return sawNul_ || tooManyControls_; }
    // Why, as the end of a sentence: "it holds a NUL byte".
    const char* Reason() const;

  private:
    bool Judge();

    std::size_t sampled_ = 0;
    std::size_t controls_ = 0;
    bool sawNul_ = false;
    bool tooManyControls_ = false;
};

}  // namespace check
