// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "engine/file_kind.h"
#include "send/check/check_options.h"
#include "send/check/finding_list.h"
#include "send/check/text_sniffer.h"

namespace check {

// Where every byte of the source goes first, in file order, however its lines are checked
// then: to the caller's observer, and to the sniffer that tells a binary file from text.
class SourceBytes {
  public:
    SourceBytes(const CheckOptions& options, FindingList& findings, engine::FileKind kind,
                const std::string& displayName)
        : options_(options), findings_(findings), kind_(kind), displayName_(displayName) {}

    // Returns true when these bytes show the file is not text; RefuseAsNotText then says so,
    // once the lines read before these have been checked.
    [[nodiscard]] bool Take(const char* bytes, std::size_t count);
    // The same for bytes that another thread has looked through for NUL already.
    [[nodiscard]] bool TakeScanned(const char* bytes, std::size_t count, bool holdsNul);
    // The same for the end of the file.
    [[nodiscard]] bool Finish() { return sniffer_.Finish(); }

    void RefuseAsNotText();

  private:
    const CheckOptions& options_;
    FindingList& findings_;
    engine::FileKind kind_;
    const std::string& displayName_;
    TextSniffer sniffer_;
};

}  // namespace check
