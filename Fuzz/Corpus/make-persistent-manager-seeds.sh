#!/usr/bin/env bash
# Writes the seeds of the PersistentManager fuzz target: each the control byte (load flags) and a
# data file that the data writer writes from the persistent manager's test texts
# (Runtime/Serialize/Tests/Fixtures): files with external references, files whose identifiers do
# not fit a preallocated range, one naming files outside its folder, a small scene.
# Usage: Fuzz/Corpus/make-persistent-manager-seeds.sh (rewrites those seeds in place; the inputs the
# fuzzer found, such as parent-cycle-7, stay).
set -euo pipefail
cd "$(dirname "$0")"
root="$(cd ../.. && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

writer="$root/build/check/Tools/DataWriter/oxlen-datawriter"
if [ ! -x "$writer" ]; then
    cmake --build "$root/build/check" --target oxlen-datawriter >/dev/null
fi
fixtures="$root/Runtime/Serialize/Tests/Fixtures"
cmake -DCOUNT=8 -DOUTPUT="$work/Scene.txt" -P "$fixtures/MakeScene.cmake"
mkdir -p PersistentManager
for text in "$fixtures"/Main.txt "$fixtures"/Second.txt "$fixtures"/Outside.txt "$fixtures"/LowBits.txt \
    "$work/Scene.txt"; do
    name=$(basename "$text" .txt | tr 'A-Z' 'a-z')
    "$writer" "$text" "$work/$name.assets"
    for control in 0 3 4 7; do
        { printf "\\x$(printf %02x "$control")"; cat "$work/$name.assets"; } > "PersistentManager/$name-$control"
    done
done
