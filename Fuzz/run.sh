#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer configuration plus fuzzer coverage)
# and runs one of them. Usage: Fuzz/run.sh [seconds] [target]
#   seconds: how long to fuzz (default 300); target: default fuzz-player-connection-messages.
# The corpus grows in build/fuzz/corpus/<target>.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds="${1:-300}"
target="${2:-fuzz-player-connection-messages}"

Tools/install-deps.sh --fuzz
CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Asan -DOXLEN_FUZZ=ON >/dev/null
cmake --build build/fuzz --target "$target"
mkdir -p "build/fuzz/corpus/$target"
exec "build/fuzz/Fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 "build/fuzz/corpus/$target"
