#!/usr/bin/env bash
# Installs what is missing, builds Pellucor with its tests and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON

# The sources keep the repository's format (.clang-format); `clang-format -i` mends it.
find app meters options platform publish resources support tests tools bench main.cpp -name '*.cpp' -o -name '*.h' |
  xargs clang-format --dry-run -Werror

# The frame parser's libFuzzer target needs clang; where it is installed, it runs first for a
# bounded number of inputs (elsewhere the suite replays the same target on generated frames).
if command -v clang++ >/dev/null 2>&1; then
  CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUCOR_FUZZ=ON
  cmake --build build/fuzz --target fuzz_frames
  ctest --test-dir build/fuzz --output-on-failure
fi

# The benchmarks are built so that they keep compiling; ctest never runs them (bench/run.sh does).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLUCOR_WERROR="$werror" \
  -DPELLUCOR_BENCHMARKS=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure --timeout 300 -j "$(nproc)"

# The whole suite again as a German user runs it: Qt's locale and the C library's both take
# de_DE from the environment (the C library from the locales the build compiled for the tests),
# so a text for a machine that follows either locale shows it.
LOCPATH="$PWD/build/test/tests/fixtures/locales" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
  ctest --test-dir build/test --output-on-failure --timeout 300 -j "$(nproc)"

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer: any finding
# fails the test that made it.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLUCOR_SANITIZE=ON -DPELLUCOR_WERROR="$werror"
cmake --build build/asan
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build/asan --output-on-failure --timeout 300 -j "$(nproc)"
