#!/usr/bin/env bash
# Installs what is missing, builds Pellucor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLUCOR_TESTS=OFF
cmake --build build/release
exec build/release/pellucor "$@"
