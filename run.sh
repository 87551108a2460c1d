#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs oxlen-player.
# Arguments are passed to the player; without --bundle it builds the Spinner sample's data and runs it,
# without any arguments for 120 frames of a 60th of a second with a frame line every 30.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"

Tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

args=("$@")
if [ ${#args[@]} -eq 0 ]; then
    args=(--frames 120 --frame-time 0.0166667 --report-every 30)
fi
has_bundle=0
for arg in "${args[@]}"; do
    [ "$arg" = "--bundle" ] && has_bundle=1
done
if [ $has_bundle -eq 0 ]; then
    cmake --build build/release --target oxlen-player spinner-data
    args=(--bundle "$root/build/release/Samples/Spinner" "${args[@]}")
else
    cmake --build build/release --target oxlen-player
fi
exec build/release/Platform/Host/oxlen-player "${args[@]}"
