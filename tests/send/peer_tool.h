#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace testing_support {

// Runs a command line of a peer tool (objcopy, srec_cmp, sha256sum) through the shell with
// its output going to output, or nowhere; returns its exit status, or -1.
inline int RunTool(const std::string& command, const std::string& output = "/dev/null") {
    const int status = std::system((command + " >'" + output + "' 2>/dev/null").c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
