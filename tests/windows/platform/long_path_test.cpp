// SPDX-License-Identifier: GPL-3.0-or-later
// Paths of MAX_PATH characters or more take the form that lifts the limit; shorter ones, ones
// with a prefix already and names that are no full path stay as they are.
#include "platform/win32/long_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// A path of exactly length characters: head, then x's.
std::wstring OfLength(const std::wstring& head, size_t length) {
    return head + std::wstring(length - head.size(), L'x');
}

TEST(LongPathForm, LiftsTheLimitOnlyForFullPathsThatNeedIt) {
    struct Case {
        const char* name;
        std::wstring path;
        std::wstring form;
    };
    const std::wstring atLimit = OfLength(L"C:\\lab\\", MAX_PATH);
    const std::wstring share = OfLength(L"\\\\bench\\images\\", MAX_PATH + 40);
    const std::wstring slashes = OfLength(L"D:/lab/images/", MAX_PATH + 1);
    const Case cases[] = {
        {"short drive path", L"C:\\lab\\image.hex", L"C:\\lab\\image.hex"},
        {"one below the limit", OfLength(L"C:\\lab\\", MAX_PATH - 1),
         OfLength(L"C:\\lab\\", MAX_PATH - 1)},
        {"at the limit", atLimit, L"\\\\?\\" + atLimit},
        {"share", share, L"\\\\?\\UNC" + share.substr(1)},
        {"forward slashes", slashes, L"\\\\?\\" + OfLength(L"D:\\lab\\images\\", MAX_PATH + 1)},
        {"prefixed already", L"\\\\?\\" + atLimit, L"\\\\?\\" + atLimit},
        {"device namespace", OfLength(L"\\\\.\\pipe\\", MAX_PATH + 5),
         OfLength(L"\\\\.\\pipe\\", MAX_PATH + 5)},
        {"relative", OfLength(L"lab\\", MAX_PATH + 5), OfLength(L"lab\\", MAX_PATH + 5)},
        {"drive relative", OfLength(L"C:lab\\", MAX_PATH + 5), OfLength(L"C:lab\\", MAX_PATH + 5)},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::LongPathForm(c.path), c.form) << c.name;
}

TEST(OpenablePath, MakesALongRelativePathFullBeforeLiftingTheLimit) {
    wchar_t current[MAX_PATH + 1];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, current);
    ASSERT_GT(length, 0u);
    std::wstring folder(current, length);
    if (folder.back() != L'\\') folder += L'\\';
    const std::string relative = "a\\.\\" + std::string(MAX_PATH, 'y');
    EXPECT_EQ(platform::OpenablePath(relative),
              L"\\\\?\\" + folder + L"a\\" + std::wstring(MAX_PATH, L'y'));
    EXPECT_EQ(platform::OpenablePath("image.hex"), L"image.hex");
}

}  // namespace
