// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/file_kind.h"
#include "engine/pacing.h"
#include "engine/transfer_settings.h"
#include "platform/shared_source.h"

namespace sender {

// What every target's transfer shares: the source, open and already checked, and how to send.
struct SendJob {
    std::string sourcePath;
    // What messages call the lines sent, such as "fw.hex" or "fw.elf (as S-records)".
    std::string linesName;
    // Kept open by the caller for the whole run; each transfer reads it by position.
    platform::SharedSource* source = nullptr;
    // The source's stamp when it was checked: a target gets the stream only of that file.
    std::optional<platform::SourceStamp> checked;
    engine::FileKind kind = engine::FileKind::Flash;
    // The length of the whole stream, for the progress shown.
    std::uint64_t streamBytes = 0;
    engine::TransferSettings settings;
    // How slow devices are served; nothing special by default.
    engine::Pacing pacing;
    // How long a local target may take to appear and become writable.
    std::optional<std::chrono::milliseconds> wait;
    // How often a target that could not be opened or connected is tried again, and the
    // pause before each try.
    unsigned retries = 0;
    std::chrono::milliseconds retryDelay{1000};
    // Says what a transfer is waiting for, from the transfer's thread.
    std::function<void(const std::string&)> say;
    // Says each try and each wait in detail (-vv), from the transfer's thread.
    std::function<void(const std::string&)> detail;
};

}  // namespace sender
