#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test through CTest: the normal build
# in build/, then the engine's tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/, then the arm64 build under QEMU in
# build-arm64/, and beside them all the Windows build under Wine in build-windows/.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLECAST_SANITIZE=OFF \
  -DBRINDLECAST_BUILD_UI=ON -DBRINDLECAST_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"

# The Windows tests take turns in one Wine server and so use about one processor for most of
# their time: the Windows build and its tests go on beside the Linux steps, in a process group
# of their own that is ended with this script, and their output is shown once they are done.
mkdir -p build-windows
windows_log=build-windows/test.log
echo "test.sh: the Windows build and tests run beside the Linux steps; output in $windows_log"
setsid ./tools/windows-build-and-test.sh >"$windows_log" 2>&1 </dev/null &
windows_pid=$!
stop_windows() {
  if kill -0 "$windows_pid" 2>/dev/null; then
    kill -TERM -- "-$windows_pid" 2>/dev/null || true
    wait "$windows_pid" 2>/dev/null || true
  fi
}
trap stop_windows EXIT

QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# The Debian packages: built, judged by lintian, installed, run and removed again.
./tools/check-package.sh build

# The engine under AddressSanitizer and UndefinedBehaviorSanitizer: any report fails the test.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBRINDLECAST_SANITIZE=ON \
  -DBRINDLECAST_BUILD_UI=OFF -DBRINDLECAST_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 300

# The engine, the platform layer and brindlecast-send cross-built for arm64, their tests under
# QEMU, and their Debian package.
./tools/arm64-build-and-test.sh

# The Windows cross-build and its tests under Wine, in a Wine prefix of the build's own.
windows_status=0
wait "$windows_pid" || windows_status=$?
cat "$windows_log"
exit "$windows_status"
