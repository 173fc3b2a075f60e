#include "platform/append_file.h"

#include <climits>

#include "platform/win32/unique_handle.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// Opened for appending only (FILE_APPEND_DATA without FILE_WRITE_DATA), each WriteFile is
// one append at the file's end, whoever else appends.
class HandleAppendFile : public AppendFile {
  public:
    explicit HandleAppendFile(const std::string& path)
        : path_(path),
          handle_(::CreateFileW(OpenablePath(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (!handle_) throw FileError::FromSystemError(static_cast<int>(::GetLastError()), path_);
    }

    void Append(const std::string& line) override {
        if (line.size() > static_cast<size_t>(UINT_MAX))
            throw AppendFellShort(path_, 0, line.size(), ERROR_DISK_FULL);
        DWORD written = 0;
        if (!::WriteFile(handle_.Get(), line.data(), static_cast<DWORD>(line.size()), &written,
                         nullptr))
            throw FileError::FromSystemError(static_cast<int>(::GetLastError()), path_);
        if (written != line.size())
            throw AppendFellShort(path_, written, line.size(), ERROR_DISK_FULL);
    }

  private:
    std::string path_;
    UniqueHandle handle_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path) {
    return std::make_unique<HandleAppendFile>(path);
}

}  // namespace platform
