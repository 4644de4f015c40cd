#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the unit and process-level
# tests, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DAS_SANITIZE=ON >/dev/null
cmake --build build-asan --target unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -L unit

# Each fuzz target for 15 seconds against its seed corpus, with the
# sanitizers on. clang 16 is the oldest clang that compiles std::expected.
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DAS_FUZZ=ON -DAS_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz
fuzz/run.sh build-fuzz 15
