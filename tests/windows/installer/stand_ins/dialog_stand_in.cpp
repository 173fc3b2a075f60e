// Stands in for the dialog program in the setup program and the portable archive: a window
// program with the dialog program's icon and version resources that only says what it is.
#include <windows.h>

#define WIDEN2(text) L##text
#define WIDEN(text) WIDEN2(text)

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    MessageBoxW(nullptr,
                L"Stand-in for the Brindlecast dialog, version " WIDEN(BRINDLECAST_VERSION),
                L"Brindlecast", MB_OK | MB_ICONINFORMATION);
    return 0;
}
