// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sha256.h"

#include <windows.h>
//
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Computes a SHA-256 digest with the system's CNG library, over input that may come in pieces.
// State holds the provider and the hash object; Update feeds the hash and Finish takes the digest
// out, a failed call raising std::runtime_error. The hash is not created as reusable, so Finish
// comes once, after the last Update.
void Require(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status))
        throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
}

}  // namespace

struct Sha256::State {
    State() {
        Require(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
                "opening the algorithm");
        // Without a buffer of ours, the system keeps the hash object itself.
        const NTSTATUS created = ::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
        // The destructor does not run when a constructor throws, so the provider is closed here
        // before Require raises the error.
        if (!BCRYPT_SUCCESS(created)) {
            ::BCryptCloseAlgorithmProvider(algorithm, 0);
            Require(created, "initialisation");
        }
    }
    ~State() {
        ::BCryptDestroyHash(hash);
        ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::Update(const char* bytes, size_t count) {
    while (count > 0) {
        // One call takes a 32-bit count, so 5368709120 bytes go in as 4294967295 and then
        // 1073741825; a count of 0 makes no call.
        const ULONG piece = static_cast<ULONG>(std::min<size_t>(count, ULONG_MAX));
        // The function only reads the bytes, though it takes them as not const.
        Require(::BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes)),
                                 piece, 0),
                "update");
        bytes += piece;
        count -= piece;
    }
}

Sha256::Digest Sha256::Finish() {
    Digest digest{};
    Require(::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0),
            "finalisation");
    return digest;
}

}  // namespace platform
