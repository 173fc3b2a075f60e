// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/bench_source.h"
#include "bench/result_table.h"

namespace bench {

// The source sent through the main dialog's Go! on the offscreen platform, against Run with a
// window that does nothing, both to the same receiver on 127.0.0.1; and how often the bar
// repainted against how often its position changed. Where the user interface is not built,
// the rows are marked pending.
void BenchDialog(ResultTable& table, const BenchSource& source, int repeats);

}  // namespace bench
