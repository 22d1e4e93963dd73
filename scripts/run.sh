#!/usr/bin/env bash
# Installs what is missing, builds Pellucor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLUCOR_TESTS=OFF
cmake --build build/release
if [ ! -x build/release/app/pellucor ]; then
  echo "Pellucor's main window is not built yet: the libraries were built, there is nothing to start." >&2
  exit 1
fi
exec build/release/app/pellucor "$@"
