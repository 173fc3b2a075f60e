// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/defaults_folders.h"

#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// The system's own UTF-16 value: a user name in any language stays whole.
std::string Variable(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value ? Utf8FromWide(value) : "";
}

}  // namespace

DefaultsFolders StandardDefaultsFolders() {
    return {Variable(L"ProgramData"), Variable(L"APPDATA")};
}

}  // namespace platform
