// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace sender {

struct Options;

// The conversion options as they stand on the command line, before they are checked.
struct RawConversionOptions {
    std::optional<std::string> format;
    std::optional<std::string> address;
    std::optional<std::string> start;
    std::optional<std::string> fill;
    std::optional<int> addressWidth;
    int recordSize = 32;
    std::optional<std::string> header;
    bool convertOnly = false;
};

void DescribeConversionOptions(CLI::App& app, RawConversionOptions& raw);

// Checks raw and puts it into options: a wrong value or combination raises CLI11's
// ValidationError, a usage error.
void TakeConversionOptions(const RawConversionOptions& raw, Options& options);

}  // namespace sender
