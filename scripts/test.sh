#!/usr/bin/env bash
# Installs what is missing, builds Pellucor with its tests and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLUCOR_WERROR="$werror"
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
