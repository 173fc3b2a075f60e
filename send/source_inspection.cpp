#include "send/source_inspection.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/posix/file_error.h"
#include "send/check/check_source.h"
#include "send/interruption.h"
#include "send/sha256.h"
#include "send/stream_length.h"

namespace sender {

namespace {

constexpr size_t kReadSize = 256 * 1024;

void ReadWhole(int fd, const std::string& path, const check::ByteObserver& observer) {
    std::vector<char> buffer(kReadSize);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) {
                SignalWatch::ThrowIfRequested();
                continue;
            }
            throw platform::FileError::FromErrno(errno, path);
        }
        observer(buffer.data(), static_cast<size_t>(got));
        offset += got;
    }
}

}  // namespace

SourceInspection InspectSource(int fd, const std::string& path, engine::FileKind kind,
                               bool runCheck, bool digest) {
    std::optional<Sha256> sha256;
    if (digest) sha256.emplace();
    StreamLength length(kind);
    const check::ByteObserver observer = [&](const char* bytes, size_t count) {
        SignalWatch::ThrowIfRequested();
        if (sha256) sha256->Update(bytes, count);
        length.Take(bytes, count);
    };
    SourceInspection inspection;
    if (runCheck) {
        check::CheckOptions options;
        options.observer = observer;
        inspection.report = check::CheckSource(fd, path, kind, options);
    } else {
        ReadWhole(fd, path, observer);
    }
    inspection.size = length.SourceBytes();
    if (sha256) inspection.sha256 = sha256->HexDigest();
    inspection.streamBytes = length.StreamBytes();
    return inspection;
}

}  // namespace sender
