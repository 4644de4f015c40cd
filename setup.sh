#!/usr/bin/env bash
# Installs every Debian package the project needs and builds it into build/.
# Safe to run again: apt-get skips what is installed, ninja what is built.
# AS_WARNINGS_AS_ERRORS=ON turns compiler warnings into errors (the test
# script and CI do; a user's newer compiler may warn where this one does
# not, so it is off by default).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  g++ cmake ninja-build pkg-config make
  libcurl4-openssl-dev nlohmann-json3-dev libre2-dev libutf8proc-dev zlib1g-dev
  libcpp-httplib-dev libssl-dev libbrotli-dev libhowardhinnant-date-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  clang-16 libclang-rt-16-dev hyperfine tzdata openssl curl ca-certificates time
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${AS_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build
