// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Identifiers of the program's resources, controls and commands, as its resource files use
// them.

inline constexpr int IDD_ABOUT = 100;
inline constexpr int IDS_ABOUT_ITEM = 101;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDS_SOCKETS_INIT_FAILED = 103;
inline constexpr int IDI_MAIN = 128;

inline constexpr int IDC_FILE = 1000;
inline constexpr int IDC_PROGRESS = 1001;
inline constexpr int IDC_GO = 1002;
inline constexpr int IDC_TARGET = 1003;
inline constexpr int IDC_PICK_FILE = 1004;

// The About item of the main dialog's window menu, a system command.
inline constexpr unsigned IDM_ABOUT = 0x0010;
