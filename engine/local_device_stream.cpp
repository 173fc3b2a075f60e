// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/local_device_stream.h"

namespace engine {

// Opens the device inside the constructor, so a failure leaves as an exception and no half-open
// stream exists; on success the caller is the sole owner.
std::unique_ptr<LocalDeviceStream> LocalDeviceStream::Open(const std::string& path,
                                                           platform::WaitLimits limits,
                                                           const platform::SerialSettings& line,
                                                           bool readsAnswers) {
    // The constructor is private, which make_unique could not reach.
    return std::unique_ptr<LocalDeviceStream>(
        new LocalDeviceStream(path, limits, line, readsAnswers));
}

}  // namespace engine
