#pragma once

#include <string>

namespace sender {

// Whether path names the very file open on fd, by whatever name or link.
bool IsSameFile(int fd, const std::string& path);

}  // namespace sender
