#!/usr/bin/env bash
# Cross-builds the Windows programs and tests into build-windows/ with MinGW-w64 and runs the
# tests through CTest under Wine (tools/wine-run), in the build's own Wine prefix. Exits
# non-zero when the build or any test fails.
#
#   windows-build-and-test.sh [CTEST-ARGUMENTS...]     for example: -R '^dialog'
#
# The machine is shared: at most 8 build jobs (fewer where it has fewer processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B build-windows \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$jobs"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300 "$@"
