// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/file_kind.h"
#include "platform/shared_source.h"
#include "send/check/check_report.h"

namespace sender {

// What one read of the whole source found, before any target is opened.
struct SourceInspection {
    std::uint64_t size = 0;
    // Only when asked for: without SHA extensions it costs more than the check itself.
    std::optional<std::string> sha256;
    std::uint64_t streamBytes = 0;
    // The check's verdict; none when the check was not asked for.
    std::optional<check::CheckReport> report;
    // The file as the system stamped it while it was read, for every target to be held to.
    std::optional<platform::SourceStamp> stamp;
};

// Another program wrote to the source while it was read: nothing of it may be sent.
class SourceChangedWhileChecked : public std::runtime_error {
  public:
    explicit SourceChangedWhileChecked(const std::string& path);
};

enum class CheckMode { None, Normal, Strict };

// Reads source from its first byte to its end, by position, once: through the check unless
// check is None (Strict: its warnings refuse the file too), through the SHA-256 when digest
// is set, and in any case through the stream length. A read failure raises a FileError, a
// signal raises Interrupted, a change of the file meanwhile SourceChangedWhileChecked.
SourceInspection InspectSource(platform::SharedSource& source, const std::string& path,
                               engine::FileKind kind, CheckMode check, bool digest);

}  // namespace sender
