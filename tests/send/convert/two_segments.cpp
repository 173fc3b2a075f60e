// SPDX-License-Identifier: GPL-3.0-or-later
// A program of two loadable segments for the converter's tests: code at 0x8000, and data
// that runs at 0x20000 but is stored at 0x30000, as a program in flash keeps its initial
// data. It is never run.
extern "C" void entry() {
    for (;;) {
    }
}

__attribute__((used)) int initialData[8] = {1, 2, 3, 4, 5, 6, 7, 8};
