#!/usr/bin/env bash
# Writes the seeds of the SerializedFile fuzz target: each a serialized file behind the two control
# bytes the target reads (option bit and read offset; block size - 1).
# - From format 9 on: the texts below (game objects, components, transforms, the tag manager)
#   written by the data writer in several format versions and both byte orders (the check configuration's oxlen-datawriter, built when missing).
# - Below 9: a file of one component laid out byte by byte here (header, object, endianness byte,
#   metadata at the end), in format 6 and 5, little- and big-endian.
# Usage: Fuzz/Corpus/make-serialized-file-seeds.sh (rewrites those seeds in place).
set -euo pipefail
cd "$(dirname "$0")"
root="$(cd ../.. && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

writer="$root/build/check/Tools/DataWriter/oxlen-datawriter"
if [ ! -x "$writer" ]; then
    cmake --build "$root/build/check" --target oxlen-datawriter >/dev/null
fi

hex() { perl -e 'print pack("H*", $ARGV[0])' "$1"; }

cat > "$work/two-objects.txt" <<'EOF'
external "sharedassets0.assets" guid 0123456789abcdef0123456789abcdef type 2
object 5 Component
  m_GameObject: {file: 0, id: 2}
object 9 Component
  m_GameObject: {file: 1, id: 7}
object 2 GameObject
  m_Component: [{component: {file: 0, id: 5}}, {component: {file: 0, id: 9}}]
  m_Layer: 3
  m_Name: "Cube"
  m_Tag: 0
  m_IsActive: true
EOF
cat > "$work/tag-manager.txt" <<'EOF'
object 1 TagManager
  tags: ["Player", "Enemy"]
  layers: ["Default", "TransparentFX", "", "Water"]
  m_SortingLayers: [
    {name: "Default", uniqueID: 0},
    {name: "Back", uniqueID: 0xffffffff},
  ]
EOF
cat > "$work/transforms.txt" <<'EOF'
object 1 Transform
  m_GameObject: {file: 0, id: 2}
  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}
  m_LocalPosition: {x: 1, y: 2, z: 3}
  m_LocalScale: {x: 1, y: 1, z: 1}
  m_Children: [{file: 0, id: 3}]
  m_Father: {file: 0, id: 0}
object 2 GameObject
  m_Component: [{component: {file: 0, id: 1}}]
  m_Layer: 0
  m_Name: "Root"
  m_Tag: 0
  m_IsActive: true
object 3 RectTransform
  m_GameObject: {file: 0, id: 2}
  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}
  m_LocalPosition: {x: 0, y: 0, z: 0}
  m_LocalScale: {x: 2, y: 2, z: 2}
  m_Children: []
  m_Father: {file: 0, id: 1}
  m_AnchorMin: {x: 0, y: 0}
  m_AnchorMax: {x: 1, y: 1}
  m_AnchoredPosition: {x: 5, y: 6}
  m_SizeDelta: {x: 100, y: 50}
  m_Pivot: {x: 0.5, y: 0.5}
EOF

# seed <name> <control bytes in hex> <text> <writer options...>
seed() {
    local name=$1 control=$2 text=$3
    shift 3
    "$writer" "$@" "$work/$text.txt" "$work/file"
    { hex "$control"; cat "$work/file"; } > "SerializedFile/$name"
}

mkdir -p SerializedFile
rm -f SerializedFile/*
seed two-objects-22 00ff two-objects
seed two-objects-22-big-endian 00ff two-objects --big-endian
seed two-objects-22-small-blocks 0007 two-objects
seed two-objects-21 00ff two-objects --format 21
seed two-objects-19-big-endian 00ff two-objects --format 19 --big-endian
seed two-objects-17 00ff two-objects --format 17
seed two-objects-16 00ff two-objects --format 16
seed two-objects-15-big-endian 00ff two-objects --format 15 --big-endian
seed two-objects-14 00ff two-objects --format 14
seed two-objects-13 00ff two-objects --format 13
seed two-objects-12 00ff two-objects --format 12
seed two-objects-11-big-endian 00ff two-objects --format 11 --big-endian
seed two-objects-10 00ff two-objects --format 10
seed two-objects-9 00ff two-objects --format 9
seed transforms-22 00ff transforms
seed transforms-18-big-endian 00ff transforms --format 18 --big-endian
seed transforms-12 00ff transforms --format 12
seed tag-manager-22 00ff tag-manager
seed tag-manager-20-big-endian 003f tag-manager --format 20 --big-endian
seed tag-manager-9-big-endian 00ff tag-manager --format 9 --big-endian
# Behind 16 bytes of another stream, read from offset 16 (fields are aligned by their position in
# the stream, so an offset that is no multiple of 4 misaligns them); and opened hidden from any
# engine version.
{ hex 20ff; hex 0102030405060708090a0b0c0d0e0f10; tail -c +3 "SerializedFile/two-objects-22"; } > SerializedFile/two-objects-22-at-offset
{ hex 01ff; tail -c +3 "SerializedFile/two-objects-14"; } > SerializedFile/two-objects-14-hidden

# A file below format 9 in the byte order $order (le or be): one component (path id 1, class 2)
# whose m_GameObject names path id 2 here, with the recursive tree of format 5 and 6.
old_file() {
    local version=$1 order=$2
    perl - "$version" "$order" <<'EOF'
my ($version, $order) = @ARGV;
my $be = $order eq 'be';
sub u32 { pack($be ? 'N' : 'V', $_[0]) }
sub u16 { pack($be ? 'n' : 'v', $_[0]) }
sub u64 { pack($be ? 'Q>' : 'Q<', $_[0]) }
sub str { $_[0] . "\0" }
# type, name, byte size, index, flags, version, meta flags, children
sub node { str($_[0]) . str($_[1]) . join('', map { u32($_) } @_[2 .. 7]) }
my $tree = node('Component', 'Base', 12, 0, 0, 1, 0, 1)
         . node('PPtr<GameObject>', 'm_GameObject', 12, 1, 0, 1, 0x41, 2)
         . node('int', 'm_FileID', 4, 2, 0, 1, 0x41, 0)
         . node('SInt64', 'm_PathID', 8, 3, 0, 1, 0x41, 0);
my $object = u32(0) . u64(2);
my $metadata = ($be ? "\x01" : "\x00")
    . u32(1) . u32(2) . $tree
    . u32(1) . u32(1) . u32(32) . u32(12) . u32(2) . u16(2) . u16(0)
    . u32(1) . ($version >= 6 ? str('') : '') . u32(1) . u32(2) . u32(3) . u32(4) . u32(0) . str('shared.assets')
    . str('');
my $size = 32 + length($object) + length($metadata);
print pack('N', length($metadata)) . pack('N', $size) . pack('N', $version) . ("\0" x 8);
print "\0" x 12 . $object . $metadata;
EOF
}
{ hex 00ff; old_file 6 le; } > SerializedFile/component-6
{ hex 00ff; old_file 6 be; } > SerializedFile/component-6-big-endian
{ hex 0003; old_file 5 le; } > SerializedFile/component-5-small-blocks
# The same whose metadata size counts the endianness byte alone: no metadata to read.
{ hex 00ff; old_file 6 le | perl -e 'local $/; my $file = <STDIN>; substr($file, 0, 4) = pack("N", 1); print $file'; } > SerializedFile/component-6-endianness-byte-only
