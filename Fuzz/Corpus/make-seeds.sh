#!/usr/bin/env bash
# Writes the binary seeds of the fuzz targets (the text seeds are written by hand):
# - Lz4, Lzma: sample texts compressed by the standard tools (lz4, xz), their containers stripped
#   to the engine's block forms, behind the 4 control bytes that Fuzz/DecompressorFuzzing.h reads
#   (output capacity, mode).
# - PlayerConnectionMessage, ProfilerConnection: message frames as a tool sends them, behind the
#   byte that sets how many bytes each poll reveals.
# - TypeTree: stored type trees and serialized-file metadata, behind the byte that chooses the
#   reader and the byte order (and, for the recursive form and the metadata, the format version).
# - SafeBinaryRead: a stored type tree and the object bytes it describes, behind the bytes that
#   choose the object, the tree's form, the byte order, the transfer flags and the block size.
# - ManagedFieldsTolerant: stored trees of older layouts of managed classes and the bytes they
#   describe, behind the bytes that choose the object, the byte order and the block size.
# Usage: Fuzz/Corpus/make-seeds.sh (rewrites those seeds in place).
set -euo pipefail
cd "$(dirname "$0")"
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT

# The bytes of a hex string.
hex() {
    local text=$1 escaped=""
    for ((i = 0; i < ${#text}; i += 2)); do
        escaped+="\\x${text:i:2}"
    done
    printf "%b" "$escaped"
}

# A 32-bit value, little-endian.
le32() {
    local value
    value=$(printf "%08x" "$1")
    hex "${value:6:2}${value:4:2}${value:2:2}${value:0:2}"
}

# A 24-bit value, little-endian.
le24() {
    local value
    value=$(printf "%06x" "$1")
    hex "${value:4:2}${value:2:2}${value:0:2}"
}

# A message identifier from its text form, whose digits count from the least significant one.
guid() {
    local text=$1 swapped=""
    for ((i = 0; i < 32; i += 2)); do
        swapped+="${text:i+1:1}${text:i:1}"
    done
    hex "$swapped"
}

# One message: magic, identifier, body size, body (the rest of the arguments, formatted by printf's
# %b; written aside first, since shell variables cannot hold NUL bytes).
frame() {
    local id=$1
    shift
    printf "%b" "$@" > "$samples/body"
    le32 $((0x67a54e8f))
    guid "$id"
    le32 "$(stat -c %s "$samples/body")"
    cat "$samples/body"
}

printf 'hello' > "$samples/hello"
seq 1 1500 > "$samples/numbers"
for i in $(seq 100); do echo 'boot.config: player-connection-mode=listen'; done > "$samples/lines"

# Decoder control bytes: capacity (24 bits) and mode (bit 7: stream; low bits: chunk / 16 - 1).
codec_seed() {
    local out=$1 capacity=$2 mode=$3 block=$4
    { le24 "$capacity"; hex "$mode"; cat "$block"; } > "$out"
}

mkdir -p Lz4 Lzma
for name in hello numbers lines; do
    size=$(stat -c %s "$samples/$name")
    # The legacy frame is a 4-byte magic and one 4-byte block size before the block.
    lz4 -q -l -c "$samples/$name" | tail -c +9 > "$samples/$name.lz4"
    lz4 -q -l -12 -c "$samples/$name" | tail -c +9 > "$samples/$name.lz4hc"
    codec_seed "Lz4/$name" "$size" 00 "$samples/$name.lz4"
    codec_seed "Lz4/$name-hc" "$size" 00 "$samples/$name.lz4hc"
    codec_seed "Lz4/$name-short-output" $((size / 2)) 00 "$samples/$name.lz4"
    # The .lzma header is 5 property bytes and an 8-byte size, which the engine's block omits.
    xz --format=lzma --lzma1=preset=0,dict=64KiB -c "$samples/$name" > "$samples/$name.lzma"
    { head -c 5 "$samples/$name.lzma"; tail -c +14 "$samples/$name.lzma"; } > "$samples/$name.block"
    codec_seed "Lzma/$name" "$size" 00 "$samples/$name.block"
    codec_seed "Lzma/$name-stream" "$size" 83 "$samples/$name.block"
    codec_seed "Lzma/$name-short-output" $((size / 2)) 80 "$samples/$name.block"
done
codec_seed Lz4/stream 1024 80 "$samples/hello.lz4"

# Message identifiers of the player connection, the profiler connection and the snapshot manager.
log=394ada038ba04f26b0011a6cdeb05a62
pause=2262e3f01e374606b1bb0d9a1608bb1a
quit=38a5d246506546dfaedb6653f6e22b33
disconnect=39a5e246516546efaedb6853f6e27b31
nofurther=62ba6073d907426995e768e2c8a2b368
unknown=00000000000000000000000000000000
enable_capture=2257466d0e0e47da89826cf04e68135c
deep_profiler=bf0c550cd24d498cbb28380a8467622d
memory_record=c48d097f8fea463494b8f08b0b55d05a
audio_flags=1e792ecb5c9f4a8381d0d03528b6ae7b
object_memory=14473694eb0a4963870aaab63efb7507
instrumentable=302b3998e168478eb8713b086c7693a9
callees=d8f38a5539cc4b608792c273efe6a969
marker_filter=18207525e148469ea059ec2cdfb026a5
categories=77a4016e6b86420b8ede43de4e66a3f5
snapshot=4b9386de901a4ae2bb70084edca4c7f4
screenshot=c6acdfa9c1bc94739c1b2b546fc3e2ef

mkdir -p PlayerConnectionMessage
{ hex ff; frame $log '\x03\x00\x00\x00hello'; frame $unknown 'body'; frame $quit; } > PlayerConnectionMessage/log-and-quit
{ hex 00; frame $log '\x01\x00\x00\x00split'; frame $pause; } > PlayerConnectionMessage/byte-by-byte-pause
{ hex 07; frame $nofurther; frame $disconnect; } > PlayerConnectionMessage/no-further-connections
{ hex 10; hex 0000000000000000000000000000000000000000000000; } > PlayerConnectionMessage/corrupted-header
{ hex 20; le32 $((0x67a54e8f)); guid $log; le32 $((0x10000001)); } > PlayerConnectionMessage/too-big
{ hex 20; le32 $((0x67a54e8f)); guid $log; le32 $((0x00200000)); printf 'cut short'; } > PlayerConnectionMessage/refused-body
{ hex 03; le32 $((0x67a54e8f)); guid $unknown; le32 64; printf 'only part of the body'; } > PlayerConnectionMessage/truncated-body

mkdir -p ProfilerConnection
{ hex ff; frame $enable_capture '\x01\x00\x00\x00'; frame $memory_record '\x01\x00\x00\x00'
  frame $marker_filter 'Main Thread'; frame $enable_capture '\x00\x00\x00\x00'; } > ProfilerConnection/capture-on-off
{ hex 05; frame $categories 'Render\x00Scripts\x00\x00Unnamed tool category\x00partial'; } > ProfilerConnection/categories
# Names the program never defined become categories, up to the last category id.
{ hex ff; frame $categories "$(for i in $(seq 0 199); do printf 'Tool.%d\\x00' "$i"; done)"; } > ProfilerConnection/many-categories
{ hex ff; frame $deep_profiler '\x01\x00'; frame $audio_flags '\x03\x00\x00\x00'; frame $memory_record '';
  frame $object_memory '\x01\x00'; } > ProfilerConnection/short-payloads
{ hex 40; frame $object_memory; frame $instrumentable; frame $callees; } > ProfilerConnection/object-memory-and-queries
{ hex ff; frame $snapshot '\x00\x00\x00\x18'; frame $snapshot '\x01\x02'; } > ProfilerConnection/refused-snapshots
{ hex ff; frame $snapshot '\x00\x00\x00\x40'; } > ProfilerConnection/snapshot-drops-connection
{ hex ff; frame $snapshot '\x00\x00\x00\x20'; } > ProfilerConnection/snapshot-aborted-after-capture
{ hex ff; frame $screenshot 'any'; frame $screenshot; } > ProfilerConnection/screenshots
{ hex 01; frame $marker_filter 'unterminated'; frame $pause; } > ProfilerConnection/marker-filter-then-pause

# Streamed objects: the header (object: 0 game object, 1 component, 2 tag manager, 3 record; flags;
# block size - 1), then the stream, in which strings are a length, the characters and padding to 4.
string() {
    le32 "${#1}"
    printf '%s' "$1"
    head -c $(((4 - ${#1} % 4) % 4)) /dev/zero
}
strings() {
    le32 $#
    for text in "$@"; do string "$text"; done
}
reference() { le32 "$1"; hex 0000000000000000; }

mkdir -p StreamedBinaryRead
game_object() { le32 5; string Hero; hex 0300; hex 01; }
{ hex 0000ff; le32 0; game_object; } > StreamedBinaryRead/game-object
{ hex 000003; le32 2; reference 0; reference 7; game_object; } > StreamedBinaryRead/game-object-small-blocks
{ hex 0002ff; game_object; } > StreamedBinaryRead/game-object-without-hierarchy
{ hex 0000ff; le32 $((0x7fffffff)); } > StreamedBinaryRead/game-object-huge-count
{ hex 0101ff; reference 1; } > StreamedBinaryRead/component-file-local
{ hex 0200ff; strings Enemy Boss; strings Default TransparentFX "Ignore Raycast" Three Water UI Six
  le32 2; string Back; le32 7; string Default; le32 0; } > StreamedBinaryRead/tag-manager
{ hex 02000f; strings; strings; le32 1; string Front; le32 9; } > StreamedBinaryRead/tag-manager-without-default
record() {
    strings a bb; le32 1; le32 4; string x
    le32 5; hex 0100020003000400050000
    hex 00; le32 3; printf 'abc'; hex 00
    hex 0800000000000000; le32 4; string r.res
    le32 1; reference 0; hex 01000000; hex 000000000000f03f
}
{ hex 0300ff; record; } > StreamedBinaryRead/record
{ hex 030000; record; } > StreamedBinaryRead/record-byte-blocks
{ hex 0300ff; le32 $((0x80000000)); } > StreamedBinaryRead/record-negative-count
# Blocks of 2 end with the stream: reads after the refused count stand at a block past the end.
{ hex 030001; le32 $((0x80000000)); } > StreamedBinaryRead/read-after-a-null-last-block
{ hex 0300ff; strings; le32 0; le32 0; le32 $((0xfffffff0)); } > StreamedBinaryRead/record-huge-typeless

# Integers in the byte order of $order (le or be): num <bytes> <value>.
order=le
num() {
    local size=$1 value digits="" i
    value=$(printf "%0$((2 * size))x" "$(($2 & (1 << (8 * size)) - 1))")
    [ "$size" = 8 ] && value=$(printf "%016x" "$2")
    for ((i = 0; i < size; i++)); do
        if [ "$order" = be ]; then
            digits+="${value:2*i:2}"
        else
            digits+="${value:2*(size-1-i):2}"
        fi
    done
    hex "$digits"
}
str() { printf '%s\0' "$1"; }

# The tree "Base" of type "Thing" with a child "data" of type "int" (common strings 55, 106, 222).
blob() {
    local record=$1
    num 4 2; num 4 6
    num 2 1; hex 0000; num 4 0; num 4 $((0x80000037)); num 4 -1; num 4 0; num 4 0
    [ "$record" = 32 ] && hex 0000000000000000
    num 2 2; hex 0101; num 4 $((0x800000de)); num 4 $((0x8000006a)); num 4 4; num 4 1; num 4 $((0x4000))
    [ "$record" = 32 ] && hex 0102030405060708
    str Thing
}
# One recursive-form node of version 9: type, name, byte size, index, flags, version, meta, children.
node() { str "$1"; str "$2"; num 4 "$3"; num 4 0; num 4 0; num 4 1; num 4 0; num 4 "$4"; }

# The metadata of a version-22 file: one type with its tree, one object, one script type in the
# one external file, one reference type. The zeros before 64-bit identifiers align them to 4.
metadata22() {
    str 2032.1.0f1; num 4 9; hex 01
    num 4 1; num 4 114; hex 00; num 2 0; num 4 1; num 4 2; num 4 3; num 4 4; num 4 5; num 4 6; num 4 7; num 4 8
    blob 32; num 4 1; num 4 0
    num 4 1; hex 000000; num 8 1; num 8 0; num 4 16; num 4 0
    num 4 1; num 4 1; num 8 12000
    num 4 1; str ""; num 4 0; num 4 0; num 4 14; num 4 0; num 4 0; str "library/oxlen default resources"
    num 4 1; num 4 -1; hex 00; num 2 -1; num 4 1; num 4 1; num 4 1; num 4 1; num 4 2; num 4 2; num 4 2; num 4 2
    num 4 0; str Klass; str Space; str Asm
    str ""
}
# The metadata of a version-15 file without type trees: types keyed by their ids, aligned objects.
metadata15() {
    str 5.0.0f1; num 4 9; hex 00
    num 4 2; num 4 42; num 4 1; num 4 1; num 4 1; num 4 1
    num 4 -3; num 4 2; num 4 2; num 4 2; num 4 2; num 4 3; num 4 3; num 4 3; num 4 3
    num 4 2; hex 000000; num 8 10; num 4 0; num 4 1; num 4 42; num 2 42; num 2 0; hex 01
    hex 000000; num 8 11; num 4 1; num 4 1; num 4 -3; num 2 114; num 2 0; hex 00
    num 4 1; num 4 0; hex 000000; num 8 7; num 4 0; str ""
}

mkdir -p TypeTree
{ hex 00; blob 32; } > TypeTree/current-blob
( order=be; hex 80; blob 32; ) > TypeTree/current-blob-big-endian
{ hex 01; blob 24; } > TypeTree/older-blob
{ hex 0209; node Thing Base -1 2; node SInt32 m_Count 4 0; node UInt32 m_Mask 4 0; } > TypeTree/recursive
{ hex 0316; metadata22; } > TypeTree/metadata-22
( order=be; hex 8316; metadata22; ) > TypeTree/metadata-22-big-endian
{ hex 030f; metadata15; } > TypeTree/metadata-15

# Type trees for the type-tree-driven reader, node by node: tnode <level> <type> <name> <byte size>
# [meta flags] [version] [type flags]. tree_begin starts a tree; tree_blob writes it in the current
# blob form (strings in the tree's own buffer), tree_recursive in the recursive form of format 9.
tree_begin() {
    tree_count=0
    tree_strings=""
    tree_offsets=()
    : > "$samples/tree-blob"
    : > "$samples/tree-levels"
}
declare -A tree_offsets
tnode() {
    local level=$1 type=$2 name=$3 size=$4 meta=${5:-0} version=${6:-1} flags=${7:-0}
    for text in "$type" "$name"; do
        if [ -z "${tree_offsets[$text]+set}" ]; then
            tree_offsets[$text]=${#tree_strings}
            tree_strings+="$text|"
        fi
    done
    { num 2 "$version"; num 1 "$level"; num 1 "$flags"; num 4 "${tree_offsets[$type]}"; num 4 "${tree_offsets[$name]}"
      num 4 "$size"; num 4 "$tree_count"; num 4 "$meta"; hex 0000000000000000; } >> "$samples/tree-blob"
    echo "$level|$type|$name|$size|$meta|$version|$flags" >> "$samples/tree-levels"
    tree_count=$((tree_count + 1))
}
tree_blob() {
    num 4 "$tree_count"; num 4 ${#tree_strings}; cat "$samples/tree-blob"; printf '%s' "$tree_strings" | tr '|' '\0'
}
# Each node with its child count, which the recursive form stores after the node.
tree_recursive() {
    local -a rows
    mapfile -t rows < "$samples/tree-levels"
    local i j children level type name size meta version flags
    for ((i = 0; i < ${#rows[@]}; i++)); do
        IFS='|' read -r level type name size meta version flags <<< "${rows[i]}"
        children=0
        for ((j = i + 1; j < ${#rows[@]}; j++)); do
            local below=${rows[j]%%|*}
            [ "$below" -le "$level" ] && break
            [ "$below" -eq $((level + 1)) ] && children=$((children + 1))
        done
        str "$type"; str "$name"; num 4 "$size"; num 4 "$i"; num 4 "$flags"; num 4 "$version"; num 4 "$meta"
        num 4 "$children"
    done
}
tarray() { tnode "$1" "$2" "$3" -1 "${4:-0}" 1 1; tnode $(($1 + 1)) int size 4; }
tstring() { tnode "$1" string "$2" -1 $((0x8000)); tarray $(($1 + 1)) Array Array $((0x4000)); tnode $(($1 + 2)) char data 1; }
tvector() { tnode "$1" vector "$2" -1 "${3:-0}"; tarray $(($1 + 1)) Array Array; }
tref() { tnode "$1" "PPtr<$2>" "$3" 12 "${4:-0}"; tnode $(($1 + 1)) int m_FileID 4 1; tnode $(($1 + 1)) SInt64 m_PathID 8 1; }
# Stream values in the byte order of $order: a string with its padding, a reference.
sstring() { num 4 "${#1}"; printf '%s' "$1"; head -c $(((4 - ${#1} % 4) % 4)) /dev/zero; }
sref() { num 4 "$1"; num 8 0; }

mkdir -p SafeBinaryRead
# A game object of version 6 and of version 4 (components as pairs with a class id), the layer
# stored in 16 bits.
game_object_tree() {
    tree_begin
    tnode 0 GameObject Base -1 $((0x8000)) "$1"
    tvector 1 m_Component $((0x10004041))
    if [ "$1" -le 4 ]; then
        tnode 3 pair data 16; tnode 4 int first 4; tref 4 Component second
    else
        tnode 3 ComponentPair data 12; tref 4 Component component
    fi
    tnode 1 UInt16 m_Layer 2 $((0x4000)); tstring 1 m_Name; tnode 1 UInt16 m_Tag 2; tnode 1 bool m_IsActive 1
}
game_object_stream() {
    num 4 2
    if [ "$1" -le 4 ]; then num 4 114; sref 0; num 4 114; sref 7; else sref 0; sref 7; fi
    num 2 5; num 2 0; sstring Hero; num 2 3; hex 01
}
for order in le be; do
    for version in 6 4; do
        selector=00; [ "$order" = be ] && selector=80
        game_object_tree "$version"
        { hex "${selector}00ff"; tree_blob; game_object_stream "$version"; } > "SafeBinaryRead/game-object-$version-$order"
    done
done
order=le
game_object_tree 6
{ hex 0400ff; tree_recursive; game_object_stream 6; } > SafeBinaryRead/game-object-recursive-tree
{ hex 000003; tree_blob; game_object_stream 6; } > SafeBinaryRead/game-object-small-blocks
{ hex 0000ff; tree_blob; num 4 $((0x7fffffff)); } > SafeBinaryRead/game-object-huge-count

tree_begin
tnode 0 Component Base -1; tref 1 GameObject m_GameObject $((0x41))
{ hex 0101ff; tree_blob; sref 1; } > SafeBinaryRead/component-file-local

# The tag manager of version 1 (a field per layer) and of version 2.
tree_begin
tnode 0 TagManager Base -1 0 1; tvector 1 tags; tstring 3 data
tstring 1 "Builtin Layer 0"; tstring 1 "User Layer 8"; tstring 1 "User Layer 31"
{ hex 0200ff; tree_blob; num 4 1; sstring Enemy; sstring Zero; sstring Eight; sstring Top; } > SafeBinaryRead/tag-manager-1
tree_begin
tnode 0 TagManager Base -1 0 2; tvector 1 tags; tstring 3 data; tvector 1 layers; tstring 3 data
tvector 1 m_SortingLayers $((0x4000)); tnode 3 SortingLayerEntry data -1 $((0x8000))
tstring 4 name; tnode 4 "unsigned int" uniqueID 4 $((0x4000))
{ hex 02000f; tree_blob; num 4 0; num 4 4; sstring a; sstring b; sstring c; sstring d
  num 4 2; sstring Back; num 4 7; sstring Default; num 4 0; } > SafeBinaryRead/tag-manager-2

# The record: every field kind, some under older names or other types (names as "m_Names", the
# slots as "int", the origin at version 1 with an integer x, the title as "m_Title").
point_tree() {
    tnode "$1" FuzzPoint "$2" 23 0 "$3"
    if [ "$3" = 1 ]; then tnode $(($1 + 1)) int x 4; else tnode $(($1 + 1)) float x 4; fi
    tnode $(($1 + 1)) double y 8; tnode $(($1 + 1)) SInt8 tiny 1; tnode $(($1 + 1)) UInt16 half 2
    tnode $(($1 + 1)) UInt64 wide 8
}
point_stream() { num 4 "$1"; num 8 $((0x3ff0000000000000)); hex ff; num 2 513; num 8 9; }
record_tree() {
    tree_begin
    tnode 0 FuzzRecord Base -1 $((0x8000))
    tvector 1 m_Names; tstring 3 data
    tnode 1 map table -1; tarray 2 Array Array; tnode 3 pair data -1; tnode 4 int first 4; tstring 4 second
    tnode 1 staticvector slots -1 $((0x4000)); tarray 2 Array Array; tnode 3 int data 4
    tvector 1 points; point_tree 3 data 2
    point_tree 1 origin 1
    tarray 1 TypelessData blob $((0x4000)); tnode 2 UInt8 data 1
    tnode 1 StreamingInfo info -1 $((0x8000)) 2; tnode 2 UInt64 offset 8; tnode 2 "unsigned int" size 4
    tstring 2 path
    tvector 1 references; tref 3 Object data
    tstring 1 m_Title; tnode 1 bool flag 1; tnode 1 int count 4
}
record_stream() {
    num 4 2; sstring a; sstring bb
    num 4 1; num 4 4; sstring x
    num 4 5; num 4 1; num 4 2; num 4 3; num 4 4; num 4 5
    num 4 2; point_stream $((0x3fc00000)); point_stream $((0x40000000))
    point_stream 7
    num 4 3; printf 'abc'
    num 8 8; num 4 4; sstring r.res
    num 4 1; sref 0
    sstring T; hex 01; num 4 -3
}
record_tree
{ hex 0300ff; tree_blob; record_stream; } > SafeBinaryRead/record
record_stream > "$samples/record"
{ hex 0300ff; tree_blob; head -c 60 "$samples/record"; } > SafeBinaryRead/record-cut-short
{ hex 0380ff; tree_blob; hex 0000000000000000; record_stream; } > SafeBinaryRead/record-after-unowned-bytes
{ hex 030000; tree_blob; record_stream; } > SafeBinaryRead/record-byte-blocks
{ hex 0700ff; tree_recursive; record_stream; } > SafeBinaryRead/record-recursive-tree
( order=be; record_tree; { hex 8300ff; tree_blob; record_stream; } > SafeBinaryRead/record-big-endian )
record_tree
{ hex 0300ff; tree_blob; num 4 $((0x40000001)); num 4 1; } > SafeBinaryRead/record-wrapping-count

mkdir -p ManagedFieldsTolerant
order=le
# The sample script as an older version stored it: count in 16 bits, the speed under a former name,
# a field it no longer has; as an instance's fields, and inside its component's whole form.
spinner_fields_tree() {
    tnode "$1" SInt16 count 2 $((0x4000)); tstring "$1" label; tnode "$1" float spin 4; tnode "$1" int legacy 4
}
spinner_fields_stream() { num 2 3; num 2 0; sstring hello; num 4 $((0x40200000)); num 4 7; }
tree_begin
tnode 0 Spinner Base -1; spinner_fields_tree 1
{ hex 00ff; tree_blob; spinner_fields_stream; } > ManagedFieldsTolerant/spinner-older-fields
{ hex 0003; tree_blob; spinner_fields_stream; } > ManagedFieldsTolerant/spinner-older-fields-small-blocks
( order=be; tree_begin; tnode 0 Spinner Base -1; spinner_fields_tree 1
  { hex 80ff; tree_blob; spinner_fields_stream; } > ManagedFieldsTolerant/spinner-older-fields-big-endian )
tree_begin
tnode 0 DuviZaderadir Base -1; tref 1 GameObject m_GameObject; tnode 1 UInt8 m_Enabled 1 $((0x4000))
tref 1 MonoScript m_Script; tstring 1 m_Name; spinner_fields_tree 1
{ hex 0aff; tree_blob; sref 0; num 4 1; sref 0; sstring ""; spinner_fields_stream; } > ManagedFieldsTolerant/spinner-component
# Arrays stored with narrower elements: doubles for floats, Vector2 for Vector3, 16-bit counts.
tree_begin
tnode 0 Widened Base -1; tvector 1 ratios; tnode 3 double data 8
tvector 1 corners; tnode 3 Vector2f data 8; tnode 4 float x 4; tnode 4 float y 4
tvector 1 counts; tnode 3 SInt16 data 2
{ hex 06ff; tree_blob; num 4 1; num 8 $((0x3fe0000000000000)); num 4 1; num 4 $((0x3f800000)); num 4 0
  num 4 2; num 2 1; num 2 2; } > ManagedFieldsTolerant/widened
# A managed reference and the block that holds its instance.
tree_begin
tnode 0 Refs Base -1; tnode 1 managedReference second -1 0 1 2; tnode 2 SInt64 rid 8
tnode 1 ManagedReferencesRegistry references -1 1 1 4; tnode 2 int version 4; tvector 2 RefIds
tnode 4 ReferencedObject data -1; tnode 5 SInt64 rid 8; tnode 5 ReferencedManagedType type -1
tstring 6 class; tstring 6 ns; tstring 6 asm; tnode 5 ReferencedObjectData data -1; tnode 6 int value 4
{ hex 04ff; tree_blob; num 8 5; num 4 2; num 4 1; num 8 5; sstring RefBase; sstring FieldTests
  sstring ScriptTests; num 4 23; } > ManagedFieldsTolerant/refs-with-block
# The older block: records named by their index, a null one first, then the end of the list.
older_record() {
    tnode 2 ReferencedObject "$1" -1; tnode 3 ReferencedManagedType type -1; tstring 4 class; tstring 4 ns
    tstring 4 asm; tnode 3 ReferencedObjectData data -1
}
tree_begin
tnode 0 Refs Base -1; tnode 1 managedReference first -1 0 1 2; tnode 2 int id 4
tnode 1 managedReference second -1 0 1 2; tnode 2 int id 4
tnode 1 ManagedReferencesRegistry references -1 1 1 4; tnode 2 int version 4
older_record 00000000; older_record 00000001; tnode 4 int value 4; older_record 00000002
{ hex 04ff; tree_blob; num 4 0; num 4 1; num 4 1; sstring ""; sstring ""; sstring ""; sstring RefBase
  sstring FieldTests; sstring ScriptTests; num 4 23; sstring Terminus; sstring OxlenEngine.DMAT
  sstring FAKE_ASM; } > ManagedFieldsTolerant/refs-with-older-block
# The engine's value types, each through its own transfer.
tree_begin
tnode 0 EngineValues Base -1; tnode 1 int2_storage cell -1; tnode 2 int x 4; tnode 2 int y 4
tnode 1 BitField mask -1; tnode 2 "unsigned int" m_Bits 4; tnode 1 string name -1; tstring 2 id
tnode 1 BoundsInt cells -1; tnode 2 int3_storage m_Position -1; tnode 3 int x 4; tnode 3 int y 4; tnode 3 int z 4
tvector 1 names; tnode 3 string data -1; tstring 4 id
{ hex 08ff; tree_blob; num 4 3; num 4 -4; num 4 261; sstring 42; num 4 7; num 4 8; num 4 9; num 4 2; sstring 5
  sstring -6; } > ManagedFieldsTolerant/engine-values
# A list of nested objects whose count claims more than the data holds.
tree_begin
tnode 0 Collections Base -1; tvector 1 items; tnode 3 Item data -1; tnode 4 int value 4
{ hex 02ff; tree_blob; num 4 $((0x7fffffff)); num 4 1; } > ManagedFieldsTolerant/collections-huge-count
