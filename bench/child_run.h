// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Runs argv[0], a path or a program on PATH, with argv as a child process, its standard output and
// error going nowhere, and waits for it without polling, so that its time can be measured. Raises
// std::runtime_error when it cannot start, does not end within bound (it is killed), or ends
// with a status other than 0.
void RunChild(const std::vector<std::string>& argv, std::chrono::milliseconds bound);

// As RunChild, for a child that is to end with status expected; returns the CPU seconds,
// user and system together, that it used.
double RunChildForCpu(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                      int expected);

}  // namespace bench
