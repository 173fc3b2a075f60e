#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
  public:
    TempFolder() {
        static int made = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("brindlecast-" + std::to_string(::GetCurrentProcessId()) + "-" +
                 std::to_string(++made));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes bytes to name, creating or replacing it, and returns its path in UTF-8.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return file.u8string();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
