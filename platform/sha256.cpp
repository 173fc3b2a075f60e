// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sha256.h"

namespace platform {

// Writes each digest byte as two digits, high half first, so 0x0A gives "0a". Finish ends the
// digest, so call this after the last Update.
std::string Sha256::HexDigest() {
    const Digest digest = Finish();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

}  // namespace platform
