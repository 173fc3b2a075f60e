// SPDX-License-Identifier: GPL-3.0-or-later
// The floor a Windows transfer is measured against: the same download stream, in the same
// pieces (one write per line, the header and S0 record each one write, the terminator one),
// with the same flushes, written by the plainest calls the system has: a synchronous
// WriteFile to a file or COM port (FlushFileBuffers after each flushed piece for a port, as
// the transfer drains the line), a blocking send to a TCP device, then an orderly close that
// waits for the device's own. Nothing is checked or reported on the way.
//
//   write_floor.exe file|com|network SOURCE TARGET
//
// TARGET is a file that exists, a COM port (COM9) or 127.0.0.1:PORT. Prints "seconds S",
// the time from opening the target to its close, and exits 0; prints the failure and exits 1.
#include <winsock2.h>
//
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/destination_stream.h"
#include "engine/download_stream_writer.h"
#include "engine/file_kind.h"

namespace {

struct Piece {
    std::string bytes;
    bool flushed = false;
};

// Keeps the pieces the stream writer hands on, and which of them it flushes.
class PieceRecorder : public engine::DestinationStream {
  public:
    void Write(const char* bytes, size_t count) override { pieces.push_back({{bytes, count}}); }
    void Flush() override { pieces.back().flushed = true; }
    void Close() override {}

    std::vector<Piece> pieces;
};

std::vector<Piece> StreamPieces(const std::string& sourcePath) {
    std::ifstream source(sourcePath, std::ios::binary);
    if (!source) throw std::runtime_error("cannot read " + sourcePath);
    PieceRecorder recorder;
    engine::DownloadStreamWriter writer(recorder, engine::FileKind::Flash);
    writer.WriteHeader();
    writer.WriteS0Record();
    std::string line;
    while (std::getline(source, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        writer.WriteLine(line);
    }
    writer.WriteTerminator();
    return recorder.pieces;
}

[[noreturn]] void Fail(const std::string& what, unsigned long code) {
    throw std::runtime_error(what + " failed with system error " + std::to_string(code));
}

void ToHandle(const std::vector<Piece>& pieces, const std::string& target, bool port) {
    const std::wstring name(target.begin(), target.end());
    const std::wstring path = port ? L"\\\\.\\" + name : name;
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE | (port ? GENERIC_READ : 0), 0, nullptr,
                      port ? OPEN_EXISTING : TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail("opening " + target, ::GetLastError());
    for (const Piece& piece : pieces) {
        DWORD written = 0;
        if (!::WriteFile(handle, piece.bytes.data(), static_cast<DWORD>(piece.bytes.size()),
                         &written, nullptr) ||
            written != piece.bytes.size())
            Fail("writing", ::GetLastError());
        if (port && piece.flushed && !::FlushFileBuffers(handle))
            Fail("flushing", ::GetLastError());
    }
    if (!port && !::FlushFileBuffers(handle)) Fail("flushing", ::GetLastError());
    ::CloseHandle(handle);
}

void ToNetwork(const std::vector<Piece>& pieces, const std::string& target) {
    const size_t colon = target.rfind(':');
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(std::stoi(target.substr(colon + 1))));
    peer.sin_addr.s_addr = ::inet_addr(target.substr(0, colon).c_str());
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) Fail("socket", ::WSAGetLastError());
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
        Fail("connecting to " + target, ::WSAGetLastError());
    for (const Piece& piece : pieces) {
        const char* bytes = piece.bytes.data();
        int left = static_cast<int>(piece.bytes.size());
        while (left > 0) {
            const int sent = ::send(socket, bytes, left, 0);
            if (sent <= 0) Fail("sending", ::WSAGetLastError());
            bytes += sent;
            left -= sent;
        }
    }
    ::shutdown(socket, SD_SEND);
    char discard[4096];
    while (::recv(socket, discard, sizeof discard, 0) > 0) {
    }
    ::closesocket(socket);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_floor file|com|network SOURCE TARGET\n");
        return 2;
    }
    const std::string kind = argv[1];
    try {
        const std::vector<Piece> pieces = StreamPieces(argv[2]);
        WSADATA data;
        if (kind == "network" && ::WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("Windows Sockets did not start");
        const auto started = std::chrono::steady_clock::now();
        if (kind == "network")
            ToNetwork(pieces, argv[3]);
        else
            ToHandle(pieces, argv[3], kind == "com");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("seconds %.6f\n", seconds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_floor: %s\n", error.what());
        return 1;
    }
}
