#!/usr/bin/env bash
# Installs what is missing, builds the check configuration (or, with --asan, the
# AddressSanitizer configuration) and runs every test with CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"

config=Check
dir=build/check
ctest_args=()
for arg in "$@"; do
    case "$arg" in
        --asan) config=Asan; dir=build/asan ;;
        *) ctest_args+=("$arg") ;;
    esac
done

Tools/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
