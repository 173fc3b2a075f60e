// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_capture.h"

#include <cstdint>
#include <vector>

#include "png_file.h"

namespace windows_test {

namespace {

// Copies a window's rectangle from the screen into a memory bitmap, then repacks the pixels as RGB
// and hands them to WritePng. The small structs own the GDI handles, so every return path frees
// them, and their destructors skip null handles. Failure adds the thread's last error code to the
// reason given to the caller.
struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() {
        if (dc) ReleaseDC(nullptr, dc);
    }
};

struct MemoryDc {
    HDC dc;
    ~MemoryDc() {
        if (dc) DeleteDC(dc);
    }
};

struct Bitmap {
    HBITMAP bitmap;
    ~Bitmap() {
        if (bitmap) DeleteObject(bitmap);
    }
};

std::string Failure(const char* what) {
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool SaveWindowAsPng(HWND window, const std::wstring& path, std::string* error) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        *error = Failure("GetWindowRect");
        return false;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    // A top-down 32-bit DIB, so that the rows come out in the order PNG wants them.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    ScreenDc screen;
    MemoryDc memory{CreateCompatibleDC(screen.dc)};
    void* bits = nullptr;
    Bitmap bitmap{CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
    if (!screen.dc || !memory.dc || !bitmap.bitmap) {
        *error = Failure("Creating the capture bitmap");
        return false;
    }
    const HGDIOBJ previous = SelectObject(memory.dc, bitmap.bitmap);
    // The source is the screen, so whatever overlaps the window is copied too. CAPTUREBLT brings
    // in layered windows.
    const BOOL copied = BitBlt(memory.dc, 0, 0, width, height, screen.dc, rect.left, rect.top,
                               SRCCOPY | CAPTUREBLT);
    // GDI may batch drawing calls; the flush finishes them before the code reads bits directly.
    GdiFlush();
    // The bitmap is destroyed before the memory DC, and a bitmap still selected into a DC can't be
    // deleted.
    SelectObject(memory.dc, previous);
    if (!copied) {
        *error = Failure("BitBlt from the screen");
        return false;
    }

    const auto* pixels = static_cast<const std::uint8_t*>(bits);  // blue, green, red, unused
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    // Rows of 32-bit pixels have no padding, so one index runs through the whole image. Pixel 2
    // starts at byte 8 and gives bytes 10, 9, 8.
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back(pixels[4 * i + 2]);
        rgb.push_back(pixels[4 * i + 1]);
        rgb.push_back(pixels[4 * i]);
    }
    return WritePng(path, width, height, rgb, error);
}

}  // namespace windows_test
