// SPDX-License-Identifier: GPL-3.0-or-later
// The digest the log records, from the system's hash library: the standard's own examples,
// fed whole and in pieces.
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string DigestInPieces(const std::string& text, size_t piece) {
    platform::Sha256 digest;
    for (size_t at = 0; at < text.size(); at += piece)
        digest.Update(text.data() + at, std::min(piece, text.size() - at));
    return digest.HexDigest();
}

TEST(Sha256, TheStandardsExamplesWholeAndInPieces) {
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{1000}}) {
        EXPECT_EQ(DigestInPieces("abc", piece),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(DigestInPieces(twoBlocks, piece),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }
    EXPECT_EQ(DigestInPieces("", 1),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
