// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
//
#include <memory>

#include "platform/ui/resources.h"
#include "platform/win32/ui/icon_impl.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::string LoadString(int id) {
    // Asked for no buffer, the system hands out the text in place, whatever its length.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id),
                                   reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return Utf8FromWide(std::wstring_view(text, static_cast<size_t>(length)));
}

Icon LoadIcon(int id) {
    auto images = std::make_shared<Icon::Impl>();
    images->largeImage = win32_ui::LoadIconImage(id, true);
    if (images->largeImage.Get() == nullptr) return Icon();
    images->smallImage = win32_ui::LoadIconImage(id, false);
    return Icon(std::move(images));
}

}  // namespace platform
