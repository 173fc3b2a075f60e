#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the engine, the platform layer and brindlecast-send for 64-bit Arm Linux into
# build-arm64/ (Debian's crossbuild-essential-arm64 and the :arm64 development packages that
# tools/install-deps.sh installs), runs their tests under qemu-aarch64-static through CTest,
# and makes and judges build-arm64/brindlecast-send_VERSION_arm64.deb. Arguments go to CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLECAST_BUILD_UI=OFF -DBRINDLECAST_BUILD_BENCH=OFF \
  >/dev/null
cmake --build build-arm64 -j "$jobs"

# QEMU 7.2's user mode has neither TCGETS2/TCSETS2, through which serial lines get any speed,
# nor the modem-line calls (TIOCMGET answers "not implemented" where a pseudo-terminal says it
# has no such lines), so the tests that give a serial line its settings or ask for its
# control lines cannot run under it; they run natively in build/ on every architecture that
# has the calls.
not_under_qemu='^(posix\.SerialSettingsTest\.|send\.DeviceOptions\.ASerialLineRunsAtTheSpeed|send\.Signals/Interrupt\.|send\.BenchControl\.ControlLinesAPseudoTerminalLacks)'
# One wait case once missed a file's appearance under QEMU with the machine loaded (not
# reproduced since, natively or emulated): until that is found, a failed case is run once
# more, and CTest's output still shows the failure.
ctest --test-dir build-arm64 --output-on-failure -j "$jobs" --timeout 300 \
  --repeat until-pass:2 -E "$not_under_qemu" "$@"

./tools/check-package.sh build-arm64 arm64
