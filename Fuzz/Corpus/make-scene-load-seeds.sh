#!/usr/bin/env bash
# Writes the seeds of the SceneLoad fuzz target: each the control byte, the 16-bit little-endian
# length of the shared-assets file, that file and the level file, both written by the data writer:
# a level of game objects with a hierarchy and a global manager, alone or behind shared assets whose
# preload data lists one of their objects, an unknown file's object and a null reference.
# Usage: Fuzz/Corpus/make-scene-load-seeds.sh (rewrites those seeds in place).
set -euo pipefail
cd "$(dirname "$0")"
root="$(cd ../.. && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

writer="$root/build/check/Tools/DataWriter/oxlen-datawriter"
if [ ! -x "$writer" ]; then
    cmake --build "$root/build/check" --target oxlen-datawriter >/dev/null
fi
cat > "$work/level.txt" <<'TEXT'
object 1 GameObject
  m_Component: [{component: {file: 0, id: 2}}]
  m_Layer: 0
  m_Name: "Root"
  m_Tag: 0
  m_IsActive: true
object 2 Transform
  m_GameObject: {file: 0, id: 1}
  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}
  m_LocalPosition: {x: 0, y: 0, z: 0}
  m_LocalScale: {x: 1, y: 1, z: 1}
  m_Children: [{file: 0, id: 4}]
  m_Father: {file: 0, id: 0}
object 3 GameObject
  m_Component: [{component: {file: 0, id: 4}}]
  m_Layer: 0
  m_Name: "Child"
  m_Tag: 0
  m_IsActive: true
object 4 Transform
  m_GameObject: {file: 0, id: 3}
  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}
  m_LocalPosition: {x: 0, y: 1, z: 0}
  m_LocalScale: {x: 1, y: 1, z: 1}
  m_Children: []
  m_Father: {file: 0, id: 2}
object 9 MonoManager
  m_ScriptHashes: []
  m_RuntimeClassHashes: []
  m_Scripts: []
TEXT
cat > "$work/shared.txt" <<'TEXT'
external "missing.assets"
object 1 PreloadData
  m_Name: ""
  m_Assets: [{file: 0, id: 2}, {file: 1, id: 5}, {file: 0, id: 0}]
  m_Dependencies: ["bundle"]
  m_ExplicitDataLayout: false
object 2 GameObject
  m_Component: []
  m_Layer: 0
  m_Name: "Shared"
  m_Tag: 0
  m_IsActive: true
TEXT
"$writer" "$work/level.txt" "$work/level"
"$writer" "$work/shared.txt" "$work/shared"
mkdir -p SceneLoad
length() {
    local size=$1
    printf "\\x$(printf %02x $((size & 255)))\\x$(printf %02x $((size >> 8)))"
}
shared_size=$(stat -c %s "$work/shared")
for control in 0 1 2 4; do
    { printf "\\x$(printf %02x "$control")"; length 0; cat "$work/level"; } > "SceneLoad/level-$control"
    { printf "\\x$(printf %02x "$control")"; length "$shared_size"; cat "$work/shared" "$work/level"; } \
        > "SceneLoad/shared-$control"
done
