// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sender {

// Tells whether the source file on disk is still the one that was checked: a look at its
// size and time of change costs next to nothing, and only when they differ is it read again
// and its SHA-256 compared with the one taken at the start.
class SourceRecheck {
  public:
    SourceRecheck(std::string path, std::string sha256);

    // Why the file is no longer what was checked, or an empty text while it is.
    std::string Changed();

  private:
    struct Look {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const Look& other) const {
            return exists == other.exists && size == other.size && written == other.written;
        }
    };
    Look LookNow() const;

    const std::string path_;
    const std::string sha256_;
    Look last_;
};

}  // namespace sender
