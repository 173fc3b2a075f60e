#!/usr/bin/env bash
# Cross-builds the Windows programs and tests into build-windows/ with MinGW-w64 and runs the
# tests through CTest under Wine (tools/wine-run), in the build's own Wine prefix. Arguments
# go to CTest (e.g. -R a_test_name). Exits non-zero when the build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# The machine is shared: at most 8 jobs.
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

cmake -S . -B build-windows \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$jobs"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300 "$@"
