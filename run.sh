#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLECAST_SANITIZE=OFF \
  -DBRINDLECAST_BUILD_UI=ON -DBRINDLECAST_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/brindlecast ]; then
  echo "The user interface is not built yet: the engine and its tests are." >&2
  exit 0
fi
exec build/brindlecast "$@"
