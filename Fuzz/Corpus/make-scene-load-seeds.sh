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
# Hostile levels: a transform whose parent and a game object whose component name the global
# manager; two transforms naming each other as parent; a child transform owned by its parent's
# game object.
sed -e '/^object 4 Transform/,/^object 9/s/m_Father: {file: 0, id: 2}/m_Father: {file: 0, id: 9}/' \
    -e 's/m_Component: \[{component: {file: 0, id: 4}}\]/m_Component: [{component: {file: 0, id: 4}}, {component: {file: 0, id: 9}}]/' \
    "$work/level.txt" > "$work/wrong-class.txt"
sed -e '/^object 2 Transform/,/^object 3/s/m_Father: {file: 0, id: 0}/m_Father: {file: 0, id: 4}/' \
    -e '/^object 4 Transform/,/^object 9/s/m_Children: \[\]/m_Children: [{file: 0, id: 2}]/' \
    "$work/level.txt" > "$work/cyclic-parents.txt"
sed -e '/^object 4 Transform/,/^object 9/s/m_GameObject: {file: 0, id: 3}/m_GameObject: {file: 0, id: 1}/' \
    "$work/level.txt" > "$work/child-of-own-game-object.txt"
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
for name in wrong-class cyclic-parents child-of-own-game-object; do
    "$writer" "$work/$name.txt" "$work/$name"
    { printf '\x00'; length 0; cat "$work/$name"; } > "SceneLoad/level-$name"
done
