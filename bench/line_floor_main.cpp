// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a serial line's send in a process of its own, so that its CPU time is
// measured as brindlecast-send's is: frames SOURCE and writes each record of the stream to
// the terminal at PATH with one blocking write, then waits for the line to send the rest.
#include <fcntl.h>
#include <termios.h>

#include <cstdio>
#include <exception>

#include "bench/floor_writers.h"
#include "bench/framed_stream.h"
#include "engine/file_kind.h"
#include "platform/posix/unique_fd.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH SOURCE\n", argv[0]);
        return 2;
    }
    try {
        const auto stream = bench::FramedStream::FromFile(argv[2], engine::FileKind::Flash);
        const platform::UniqueFd line(::open(argv[1], O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (!line) {
            std::perror(argv[1]);
            return 1;
        }
        bench::WriteEach(line.Get(), stream, false);
        ::tcdrain(line.Get());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
