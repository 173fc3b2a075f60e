#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"

namespace platform {

namespace {

// O_APPEND makes each write(2) one append at the file's end, whoever else appends.
class DescriptorAppendFile : public AppendFile {
  public:
    explicit DescriptorAppendFile(const std::string& path)
        : path_(path),
          fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666)) {
        if (!fd_) throw FileError::FromSystemError(errno, path_);
    }

    void Append(const std::string& line) override {
        ssize_t written;
        do {
            written = ::write(fd_.Get(), line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) throw FileError::FromSystemError(errno, path_);
        if (static_cast<size_t>(written) != line.size())
            throw AppendFellShort(path_, static_cast<size_t>(written), line.size(), ENOSPC);
    }

  private:
    std::string path_;
    UniqueFd fd_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path) {
    return std::make_unique<DescriptorAppendFile>(path);
}

}  // namespace platform
