// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system headers of some platforms define these names as macros; they are taken back
// here so that the constants below mean the same in every file that includes this one after
// such a header.
#undef IDOK
#undef IDCANCEL
#undef SC_MINIMIZE
#undef SC_MAXIMIZE
#undef SC_CLOSE
#undef SC_RESTORE

namespace platform {

// Commands that every dialog knows: the default button's and the cancelling one's.
inline constexpr unsigned IDOK = 1;
inline constexpr unsigned IDCANCEL = 2;

// The standard Help command, sent by F1.
inline constexpr unsigned ID_HELP = 0xE146;

// Commands of the window menu. Their low four bits are free for the platform's own use,
// so a handler compares them with those bits cleared.
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;
inline constexpr unsigned SC_RESTORE = 0xF120;
inline constexpr unsigned kSysCommandMask = 0xFFF0;

}  // namespace platform
