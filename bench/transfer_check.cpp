// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/transfer_check.h"

#include <stdexcept>

namespace bench {

// Tests run from the most telling failure to the least: a shown message, no complete stream, then
// differing bytes. The empty delivery must be ruled out before it is read; a null ui skips the
// message test.
void RequireDelivered(const std::optional<Delivery>& delivery, const std::string& who,
                      const SilentUi* ui) {
    if (ui != nullptr && !ui->lastMessage.empty())
        throw std::runtime_error(who + " showed \"" + ui->lastMessage + "\"");
    if (!delivery) throw std::runtime_error(who + ": the receiving end saw no complete stream");
    if (!delivery->identical)
        throw std::runtime_error(who + ": the receiving end got " +
                                 std::to_string(delivery->bytes) +
                                 " bytes that differ from the framed stream");
}

}  // namespace bench
