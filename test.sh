#!/usr/bin/env bash
# Installs what is missing, builds the check configuration and the header check, and runs every
# test with CTest. --asan: the AddressSanitizer configuration instead; --tsan: the ThreadSanitizer
# configuration, which builds and runs only the threaded test executables.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"

config=Check
dir=build/check
targets=(all check-headers)
ctest_args=()
for arg in "$@"; do
    case "$arg" in
        --asan) config=Asan; dir=build/asan ;;
        --tsan) config=Tsan; dir=build/tsan ;;
        *) ctest_args+=("$arg") ;;
    esac
done

# The executables whose code runs on several threads at once.
tsan_labels=(Threads Jobs Allocator Profiler ProfilerRuntime File MemoryFileSystem ArchiveFileSystem Transform Serialize GameObjectUtility)
if [ "$config" = Tsan ]; then
    targets=()
    for label in "${tsan_labels[@]}"; do
        targets+=("Tests.$label")
    done
    ctest_args=(-L "^($(IFS='|'; echo "${tsan_labels[*]}"))\$" "${ctest_args[@]}")
fi

Tools/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" >/dev/null
cmake --build "$dir" --target "${targets[@]}"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
