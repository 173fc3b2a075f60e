#pragma once

#include <string_view>

namespace lab {

// The pieces of a download stream as a device sees them, written out here on their own so
// that the simulated device judges the engine by an independent copy of the format.
inline constexpr std::string_view kFlashHeader{"FLASH\r\n\0", 8};
inline constexpr std::string_view kAlteraHeader{"ALTERA\r\n\0", 9};
inline constexpr std::string_view kS0Record{"S00600004844521B\r\n"};
inline constexpr std::string_view kTerminator{".\r\n\0", 4};

}  // namespace lab
