#include "platform/terminal.h"

#include <sys/ioctl.h>

#include "platform/posix/standard_descriptor.h"

namespace platform {

CursorControl::CursorControl(StandardStream stream)
    : stream_(stream), available_(::isatty(DescriptorOf(stream)) == 1) {}

CursorControl::~CursorControl() = default;

std::size_t TerminalColumns(StandardStream stream, std::size_t fallback) {
    winsize size{};
    if (::ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return fallback;
}

}  // namespace platform
