// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/source_file.h"

#include "platform/path_text.h"

namespace platform {

namespace {

// Checks the path before opening it.
std::unique_ptr<SharedSource> OpenWholePath(const std::string& path) {
    RequireWholePath(path);
    return OpenSharedSource(path);
}

}  // namespace

// file_ is declared before reader_, so the file is open when the reader is built over it.
SourceFile::SourceFile(const std::string& path, size_t bufferSize)
    : file_(OpenWholePath(path)), reader_(*file_, bufferSize) {}

}  // namespace platform
