#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/destination.h"
#include "engine/destination_stream.h"
#include "engine/transfer_ui.h"
#include "platform/posix/line_reader.h"
#include "platform/posix/wait_limits.h"

namespace engine {

// What a transfer may be tuned by. The defaults are the program's; tests change them.
struct TransferSettings {
    std::uint16_t port = kDevicePort;
    platform::WaitLimits limits;
    size_t readBufferSize = platform::LineReader::kDefaultBufferSize;
};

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
    std::unique_ptr<DestinationStream> OpenDestination(const Destination& destination,
                                                       TransferUi& ui);
    std::unique_ptr<DestinationStream> OpenNetwork(const std::string& host, TransferUi& ui);

    TransferSettings settings_;
};

}  // namespace engine
