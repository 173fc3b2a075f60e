// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one transfer through TransferProcedure::Run in a process of its own, to a TCP port
// given on the command line: the dialog program's path, as a whole process, for comparing
// brindlecast-send with. Exits with 0 only when the transfer showed no message.
#include <cstdio>
#include <cstdlib>

#include "bench/silent_transfer.h"
#include "platform/sockets_init.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TARGET SOURCE PORT\n", argv[0]);
        return 2;
    }
    if (!platform::InitSockets()) return 1;
    engine::TransferSettings settings;
    settings.port = static_cast<std::uint16_t>(std::atoi(argv[3]));
    return bench::RunSilentTransfer(settings, argv[1], argv[2]) ? 0 : 1;
}
