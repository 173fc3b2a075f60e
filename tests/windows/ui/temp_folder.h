#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace windows_ui_test {

// A fresh folder under the system's temporary folder, removed with its contents. Paths are
// handed out in UTF-8, as the program's texts are.
class TempFolder {
  public:
    TempFolder() {
        static std::atomic<int> made{0};
        path_ = std::filesystem::temp_directory_path() /
                (L"brindlecast-ui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(made++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const {
        return (path_ / std::filesystem::u8path(name)).u8string();
    }

    // Writes bytes to name, creating or replacing it, and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name);
        std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
        return path;
    }

  private:
    std::filesystem::path path_;
};

// A path of the build machine, which the build gives the tests, as Windows programs under Wine
// name it: the machine's root is their drive Z:.
inline std::filesystem::path BuildMachinePath(const std::string& path) {
    return std::filesystem::u8path(!path.empty() && path[0] == '/' ? "Z:" + path : path);
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace windows_ui_test
