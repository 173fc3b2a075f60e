// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace testing_support {

inline std::wstring Wide(const std::string& utf8) { return platform::WideFromUtf8(utf8).value(); }

// Writes bytes to path, creating or replacing the file.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    platform::UniqueHandle file(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file ||
        !::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) ||
        written != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

// The whole file, or "<missing>" when it cannot be opened.
inline std::string ReadFileBytes(const std::string& path) {
    platform::UniqueHandle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return "<missing>";
    std::string bytes;
    char buffer[64 * 1024];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

// A fresh folder under the system's temporary folder, removed with its contents. Paths are
// UTF-8, as the program has them.
class TempFolder {
  public:
    TempFolder() {
        static std::atomic<int> count{0};
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0) throw std::runtime_error("GetTempPathW failed");
        // A process of an earlier run that had the same number may have left its folder.
        for (int tries = 0;; ++tries) {
            path_ = std::wstring(temp, length) + L"brindlecast-" +
                    std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
            if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
            if (::GetLastError() != ERROR_ALREADY_EXISTS || tries == 1000)
                throw std::runtime_error("CreateDirectoryW failed");
        }
    }
    ~TempFolder() { RemoveTree(L"\\\\?\\" + path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return platform::Utf8FromWide(path_); }
    std::string File(const std::string& name) const { return Path() + "\\" + name; }

    // Writes bytes to name, creating or replacing it, and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

  private:
    // In the long form, so that paths longer than MAX_PATH inside go too, which the C++
    // library's remove_all leaves behind.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(path);
                else
                    ::DeleteFileW(path.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

}  // namespace testing_support
