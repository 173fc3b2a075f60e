// SPDX-License-Identifier: GPL-3.0-or-later
// A program linked without any library, small enough to read in its S-records: code,
// read-only data and initialised data, each in a section of its own.
const unsigned char kTable[40] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43};
int counters[4] = {1, 2, 3, 4};

extern "C" int entry() { return counters[1] + kTable[counters[0]]; }
