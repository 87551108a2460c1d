#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the AddressSanitizer configuration plus fuzzer coverage
# and UndefinedBehaviorSanitizer) and runs them.
# Usage: Fuzz/run.sh [seconds] [target]
#   seconds: how long each target runs (default 300)
#   target:  a target name, the <Name> of Fuzz/<Name>Fuzzer.cpp (BootConfig, Lzma, ...); every
#            target in turn when omitted.
# A target's corpus grows in build/fuzz/corpus/<target>, seeded from Fuzz/Corpus/<target>; what it
# finds goes to build/fuzz/findings/<target>/. Further arguments after the target go to libFuzzer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds="${1:-300}"
targets=()
if [ $# -ge 2 ]; then
    targets=("$2")
else
    for source in Fuzz/*Fuzzer.cpp; do
        name="$(basename "$source" .cpp)"
        targets+=("${name%Fuzzer}")
    done
fi
extra=("${@:3}")

# The largest input a target is given: enough for its formats (a configuration file past the
# reader's 2000-byte stack buffer, a command line, a few messages), small enough that a slow run is
# the code's fault. Compressed blocks get more room, and so does JSON text (a record of every field
# kind, nesting past the visitors' limit); the connection targets poll (and run a frame) for every
# few bytes, so their inputs are kept to a handful of messages. A bundle's seeds hold whole
# uncompressed serialized files.
max_len() {
    case "$1" in
        Lz4 | Lzma) echo 65536 ;;
        JSONRead) echo 16384 ;;
        AssetBundleMemory | AssetBundleRecompress) echo 8192 ;;
        PlayerConnectionMessage | ProfilerConnection) echo 1024 ;;
        *) echo 4096 ;;
    esac
}

Tools/install-deps.sh --fuzz
CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Asan -DOXLEN_FUZZ=ON >/dev/null
cmake --build build/fuzz --target "${targets[@]/#/Fuzz}"

for target in "${targets[@]}"; do
    corpus="build/fuzz/corpus/$target"
    findings="build/fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    echo "== $target: ${seconds}s"
    "build/fuzz/Fuzz/Fuzz$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" ${extra[@]+"${extra[@]}"} \
        "$corpus" "Fuzz/Corpus/$target"
done
