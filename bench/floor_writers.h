// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/framed_stream.h"
#include "platform/posix/unique_fd.h"

namespace bench {

// The loops the program is measured against: the least work any sender of the stream can
// do, each write of the format made with one system call. They share no code with the
// engine on purpose, so that an engine cost cannot hide in the floor.

// A blocking TCP connection to address:port with keep-alive set, as the program's.
platform::UniqueFd Connect(const std::string& address, std::uint16_t port);

// The same to 127.0.0.1.
platform::UniqueFd ConnectLoopback(std::uint16_t port);

// Shuts down the sending side and waits for the device to close, as the program's close does.
void FinishSending(int socket);

// One send per write of the stream.
void SendEachWrite(int socket, const FramedStream& stream);

// The whole stream in blocks of blockBytes, for context: what the connection itself can carry.
void SendInBlocks(int socket, const std::string& bytes, std::size_t blockBytes);

// One write per write of the stream; after each, tcdrain when drain is set.
void WriteEach(int fd, const FramedStream& stream, bool drain);

}  // namespace bench
