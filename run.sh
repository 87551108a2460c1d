#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs oxlen-player.
# Arguments are passed to the player; without --bundle it runs the bundled sample.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"

Tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target oxlen-player

args=("$@")
has_bundle=0
for arg in "${args[@]}"; do
    [ "$arg" = "--bundle" ] && has_bundle=1
done
if [ $has_bundle -eq 0 ]; then
    args=(--bundle "$root/Samples/Minimal" "${args[@]}")
fi
exec build/release/Platform/Host/oxlen-player "${args[@]}"
