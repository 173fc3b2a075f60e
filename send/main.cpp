// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/standard_descriptors.h"
#include "send/program.h"

// Readies the standard descriptors before RunProgram, whose result becomes the exit status.
int main(int argc, char** argv) {
    platform::OpenClosedStandardDescriptors();
    return sender::RunProgram(argc, argv);
}
