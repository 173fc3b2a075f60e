// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <functional>
#include <string>

#include "support/unprivileged.h"

namespace testing_support {

// Runs body as RunUnprivileged does and returns the text it gave back (at most a pipe's
// worth), or "child failed" when the child did not finish.
inline std::string TextFromUnprivilegedChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    const int status = RunUnprivileged([&] {
        ::close(channel[0]);
        const std::string text = body();
        return ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size())
                   ? 0
                   : 1;
    });
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(channel[0]);
    return status == 0 ? text : "child failed";
}

}  // namespace testing_support
