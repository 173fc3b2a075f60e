#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLECAST_SANITIZE=OFF \
  -DBRINDLECAST_BUILD_UI=ON -DBRINDLECAST_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
exec build/brindlecast "$@"
