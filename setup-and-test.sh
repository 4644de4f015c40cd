#!/usr/bin/env bash
# Sets everything up, builds, and runs every test, with compiler warnings as
# errors in every build:
#   build/          RelWithDebInfo: all tests (unit, sandbox, process-level,
#                   layering), each case on its own and each program once in
#                   shuffled order;
#   build-asan/     Debug with AddressSanitizer and UndefinedBehaviorSanitizer:
#                   all tests again, the executable and the sandbox included;
#   build-release/  Release, as shipped: the executable, the sandbox and the
#                   process-level tests;
#   build-fuzz/     each fuzz target briefly (clang 16).
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
export AS_WARNINGS_AS_ERRORS=ON
./setup.sh
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DAS_SANITIZE=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-asan
# The shuffled whole-program runs were done above; here each case runs once.
# The executables started by the process-level tests get the sanitizers'
# defaults, which also end a run that leaks.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE shuffled

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-release --target auto-scaling as-sandbox process_test
ctest --test-dir build-release --output-on-failure -j "$jobs" -L process -LE shuffled

# Each fuzz target for 15 seconds against its seed corpus, with the
# sanitizers on. clang 16 is the oldest clang that compiles std::expected.
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DAS_FUZZ=ON -DAS_TESTS=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-fuzz --target fuzz
fuzz/run.sh build-fuzz 15
