#!/usr/bin/env bash
# Builds a release tree with the benchmarks and runs every one of them, then measures the
# running program's own cost (bench/program-cost.sh, about two and a half minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# The program's own cost is measured on a display of its own, with a window manager and a tray.
pellucor_install_deps xvfb openbox trayer x11-utils
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLUCOR_TESTS=OFF -DPELLUCOR_BENCHMARKS=ON
cmake --build build/bench
for b in build/bench/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
echo "== program cost"
bench/program-cost.sh build/bench
