// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The form of a full path (a drive's, C:\..., or a share's, \\server\share\...) that the
// system opens whatever its length: one of MAX_PATH characters or more gets the \\?\ prefix
// (\\?\UNC\server\share\... for a share), which turns off the limit and the system's own
// rewriting of the path, and so its slashes become backslashes. A shorter path, a path that
// has a prefix already (\\?\, \\.\) and any other text come back as they are.
std::wstring LongPathForm(std::wstring fullPath);

// The UTF-8 path as the system's wide-character functions open it: WidePath, and a relative
// path or one with . or .. made full first where the result must take the long form. Raises
// as WidePath does.
std::wstring OpenablePath(const std::string& path);

}  // namespace platform
