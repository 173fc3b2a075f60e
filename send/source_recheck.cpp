// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/source_recheck.h"

#include <exception>

#include "send/source_conversion.h"

namespace sender {

// last_ must stay declared after path_, because LookNow reads path_ while last_ is being
// initialised.
SourceRecheck::SourceRecheck(std::string path, std::string sha256)
    : path_(std::move(path)), sha256_(std::move(sha256)), last_(LookNow()) {}

// Uses the overloads that report through an error code, so a missing file gives a Look with exists
// false instead of an exception.
SourceRecheck::Look SourceRecheck::LookNow() const {
    Look look;
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::u8path(path_);
    look.size = std::filesystem::file_size(path, failed);
    if (failed) return look;
    look.written = std::filesystem::last_write_time(path, failed);
    look.exists = !failed;
    return look;
}

std::string SourceRecheck::Changed() {
    // Taken before the file is read again: a write during that read then differs from the look
    // kept in last_, and the next call reads the file once more.
    const Look now = LookNow();
    if (now == last_) return "";
    const std::string stop = "\"" + path_ + "\" ";
    const std::string restart =
        ": the station stopped, so that no board gets a file that was not checked. Start it "
        "again to check and flash the file as it is now.";
    if (!now.exists) return stop + "is gone" + restart;
    try {
        // FileDigest raises when the file cannot be read, which the handler below turns into a
        // reason to stop.
        if (FileDigest(path_) != sha256_)
            return stop + "changed on disk after it was checked" + restart;
    } catch (const std::exception& error) {
        return stop + "can no longer be read (" + error.what() + ")" + restart;
    }
    // Touched, but the same bytes.
    last_ = now;
    return "";
}

}  // namespace sender
