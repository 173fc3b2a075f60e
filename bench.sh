#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds an optimised build in build-bench/ and runs the benchmarks: the program against the
# one-write-per-line floor on the network, a serial line and a regular file, its scaling, its
# memory and the main dialog. Prints one table, then each target figure on a line of its own
# ("ratio NAME VALUE", "memory NAME MIB LIMIT_MIB"). Exits non-zero when a target is missed.
# Arguments go to the benchmark program, for example --only network,memory or --repeats 9.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBRINDLECAST_SANITIZE=OFF \
  -DBRINDLECAST_BUILD_UI=ON -DBRINDLECAST_BUILD_BENCH=ON -DBRINDLECAST_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target brindlecast_bench brindlecast_memory_probe >/dev/null
exec build-bench/bench/brindlecast_bench "$@"
