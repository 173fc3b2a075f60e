// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace testing_support {

// How many handles this process holds, sockets among them, from the system's list of every
// process's handles (the count GetProcessHandleCount gives is always 0 under Wine).
inline size_t OpenHandleCount() {
    // Mirrors the system's record, so the order and width of the fields must stay: on 64-bit, 8 +
    // 8 + 8 + 4 + 2 + 2 + 4 + 4 = 40 bytes. A wrong size would shift every entry after the first.
    struct Entry {
        void* object;
        ULONG_PTR process;
        ULONG_PTR handle;
        ULONG access;
        USHORT backTrace;
        USHORT type;
        ULONG attributes;
        ULONG reserved;
    };
    struct List {
        ULONG_PTR count;
        ULONG_PTR reserved;
        // Stands for count entries that follow one another in the buffer.
        Entry entries[1];
    };
    using Query = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kExtendedHandleList = 64;
    constexpr LONG kListTooLong = static_cast<LONG>(0xC0000004);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) throw std::runtime_error("no NtQuerySystemInformation");
    // Elements of ULONG_PTR give the buffer the alignment List needs. The size passed to the query
    // is in bytes, hence the multiplication.
    std::vector<ULONG_PTR> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kExtendedHandleList, buffer.data(),
                                  static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), &needed);
        if (status == kListTooLong) {
            // Doubles until the list fits, since it covers the whole system and can grow between
            // two calls.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) throw std::runtime_error("the handle list cannot be read");
        const auto* list = reinterpret_cast<const List*>(buffer.data());
        size_t mine = 0;
        for (ULONG_PTR i = 0; i < list->count; ++i)
            if (list->entries[i].process == ::GetCurrentProcessId()) ++mine;
        return mine;
    }
}

}  // namespace testing_support
