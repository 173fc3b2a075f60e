// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/destination.h"
#include "engine/destination_stream.h"
#include "engine/transfer_settings.h"
#include "engine/transfer_ui.h"

namespace engine {

// One download, start to end, as the Go! command runs it.
class TransferProcedure {
  public:
    explicit TransferProcedure(TransferSettings settings = {}) : settings_(settings) {}

    // Resolves and opens the target, checks the file name, sends the framed file and
    // shows every outcome through ui. Done is enabled again wherever the procedure itself
    // ends; Go! never is. File errors other than those of the header and of opening the
    // source are raised to the caller, with everything the run opened already released.
    void Run(const std::string& targetText, const std::string& fileText, TransferUi& ui);

    // The bar position after sent line bytes of a source of size bytes: truncated, 0..100.
    static int ProgressPosition(std::uint64_t sent, std::uint64_t size);

  private:
    // The opened stream, or nothing after a failed socket step has been reported.
    std::unique_ptr<DestinationStream> OpenReporting(const Destination& destination,
                                                     TransferUi& ui);

    TransferSettings settings_;
};

}  // namespace engine
