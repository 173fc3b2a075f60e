// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program that runs brindlecast-send: the program reads defaults
// files, and a test must never read the machine's own: both are pointed at paths that do
// not exist before any test starts. A test of the files sets its own for the time it runs.
#include <cstdlib>

namespace {

const bool kPointedAway = [] {
    ::setenv("BRINDLECAST_SYSTEM_CONFIG_DIR", "/nonexistent/brindlecast-tests/system", 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/brindlecast-tests", 1);
    return true;
}();

}  // namespace
