// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "send/program.h"

// The arguments come as UTF-16, whatever the code page: the program takes them as UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(platform::Utf8FromWide(argv[i]));
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return sender::RunProgram(argc, pointers.data());
}
