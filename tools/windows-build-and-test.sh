#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the Windows programs and tests into build-windows/ with MinGW-w64 and runs the
# tests through CTest under Wine (tools/wine-run), in the build's own Wine prefix. Exits
# non-zero when the build or any test fails. Arguments go to CTest, for instance -R REGEX to
# run some of the tests. With --bench first, runs the Windows benchmarks instead of the tests
# (bench/windows/windows_bench.py; the other arguments go to it, for instance the cases).
set -euo pipefail
cd "$(dirname "$0")/.."
# The machine is shared: eight jobs at most.
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake -S . -B build-windows \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$jobs"
if [ "${1:-}" = --bench ]; then
  shift
  exec python3 bench/windows/windows_bench.py --build build-windows --wine-run tools/wine-run "$@"
fi
# The tests' first entry keeps a Wine server up and their last ends it; started here already,
# it serves the listing of the test programs' cases too. It is ended on every path.
wine_run=(tools/wine-run --prefix build-windows/wine-prefix)
trap '"${wine_run[@]}" --stop-server' EXIT
"${wine_run[@]}" --start-server
# A case fails now and then under Wine with no output at all, once the Linux steps load the
# machine (seen once in a quarter of a thousand cases, not reproduced alone): until that is
# found, a failed case is run once more, and CTest's output still shows the failure.
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300 \
  --repeat until-pass:2 "$@"
