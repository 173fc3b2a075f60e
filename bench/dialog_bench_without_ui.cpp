// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's benchmark in a build without the user interface: its row says why it is
// missing.
#include "bench/dialog_bench.h"

namespace bench {

void BenchDialog(ResultTable& table, const BenchSource&, int) {
    table.AddPending("dialog (CDownloadDlg, offscreen)", "UI not built");
}

}  // namespace bench
