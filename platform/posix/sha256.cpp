// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

namespace {

// OpenSSL's digest calls return 1 on success, so any other result becomes an exception naming the
// step that failed.
void Require(int result, const char* what) {
    if (result != 1) throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
}

}  // namespace

struct Sha256::State {
    // The context is an opaque OpenSSL type that must go back through its own free function, not
    // delete.
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!state_->context) throw std::runtime_error("SHA-256: no memory for the digest");
    Require(EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr), "initialisation");
}

Sha256::~Sha256() = default;

void Sha256::Update(const char* bytes, size_t count) {
    Require(EVP_DigestUpdate(state_->context.get(), bytes, count), "update");
}

// Ends the computation: the context is initialised only in the constructor, so one object gives
// one digest and must get no Update() after this.
Sha256::Digest Sha256::Finish() {
    Digest digest{};
    unsigned int length = 0;
    Require(EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length), "finalisation");
    if (length != digest.size())
        throw std::runtime_error("SHA-256: the digest has the wrong length");
    return digest;
}

}  // namespace platform
