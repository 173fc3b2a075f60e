// SPDX-License-Identifier: GPL-3.0-or-later
// The handshake's floor in a process of its own, so that it is timed as brindlecast-send is:
// frames SOURCE, sends each record to PORT on 127.0.0.1 and waits for the device's OK.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/framed_stream.h"
#include "bench/handshake_floor.h"
#include "engine/file_kind.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PORT SOURCE\n", argv[0]);
        return 2;
    }
    try {
        const auto stream = bench::FramedStream::FromFile(argv[2], engine::FileKind::Flash);
        bench::SendRecordsAwaitingAnswers(static_cast<std::uint16_t>(std::atoi(argv[1])),
                                          bench::StreamRecords(stream.Bytes()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
