#!/usr/bin/env bash
# Writes the seeds of the archive fuzz targets: small valid archives of every kind the reader
# knows, laid out byte by byte here, their blocks compressed by the standard tools (lz4, xz) and
# stripped to the engine's block forms.
# - ArchiveStorageReader, ArchiveStorageHeader: the archives as they are.
# - ArchiveStorageConverter: some of them behind the 5 control bytes that the target reads (target
#   type, thread, chunk size, piece sizes).
# Usage: Fuzz/Corpus/make-archive-seeds.sh (rewrites those seeds in place).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Big-endian integers, as every archive format stores them, and the bytes of a hex string.
be16() { perl -e 'print pack("n", $ARGV[0])' "$1"; }
be32() { perl -e 'print pack("N", $ARGV[0])' "$1"; }
be64() { perl -e 'print pack("Q>", $ARGV[0])' "$1"; }
hex() { perl -e 'print pack("H*", $ARGV[0])' "$1"; }
# A string and its terminator.
str() { printf "%s\0" "$1"; }
zeros() { head -c "$1" /dev/zero; }
size() { stat -c %s "$1"; }
round16() { echo $((($1 + 15) / 16 * 16)); }

# Two files, laid end to end as the uncompressed data of every archive.
seq 1 400 > "$work/first"
for i in $(seq 30); do echo "archive seed line $i"; done > "$work/second"
cat "$work/first" "$work/second" > "$work/data"
first_size=$(size "$work/first")
second_size=$(size "$work/second")
data_size=$(size "$work/data")

# One LZ4 block: the legacy frame is a 4-byte magic and a 4-byte block size before it.
lz4_block() { lz4 -q -l "${@:2}" -c "$1" | tail -c +9; }
# One LZMA stream in the engine's form: the .lzma header's 5 property bytes without its 8-byte size.
lzma_stream() {
    xz --format=lzma --lzma1=preset=0,dict=64KiB -c "$1" > "$work/stream.lzma"
    { head -c 5 "$work/stream.lzma"; tail -c +14 "$work/stream.lzma"; }
}

# The directory of the two files in the "OxlenFS" encoding.
nodes() {
    be32 2
    be64 0; be64 "$first_size"; be32 4; str "first"
    be64 "$first_size"; be64 "$second_size"; be32 0; str "folder/second.txt"
}

# An "OxlenFS" archive: out, version, flags (the section's compression, 0x40, 0x80, 0x200), the
# uncompressed section and the stored data. The section is stored, or compressed as the flags say.
fs_archive() {
    local out=$1 version=$2 flags=$3 section=$4 stored=$5 signature=${6:-OxlenFS}
    case $((flags & 0x3F)) in
        0) cp "$section" "$work/section.stored" ;;
        1) lzma_stream "$section" > "$work/section.stored" ;;
        *) lz4_block "$section" > "$work/section.stored" ;;
    esac
    local engine=0.0.0 packed uncompressed fields header total
    packed=$(size "$work/section.stored")
    uncompressed=$(size "$section")
    # The legacy web header's signature counts 9 bytes.
    fields=$((${#signature} + 1 + 4 + 6 + ${#engine} + 1 + 8 + 4 + 4 + 4))
    header=$fields
    ((version >= 7)) && header=$(round16 "$fields")
    local span=$packed
    ((flags & 0x200)) && span=$(round16 "$packed")
    total=$((header + span + $(size "$stored")))
    {
        str "$signature"; be32 "$version"; str "5.x.x"; str "$engine"
        be64 "$total"; be32 "$packed"; be32 "$uncompressed"; be32 "$flags"
        zeros $((header - fields))
        if ((flags & 0x80)); then
            cat "$stored" "$work/section.stored"
        else
            cat "$work/section.stored"; zeros $((span - packed)); cat "$stored"
        fi
    } > "$out"
}

# The section of blocks given as "uncompressed stored flags" triples, with the directory.
section() {
    local out=$1
    shift
    {
        zeros 16; be32 $(($# / 3))
        while (($#)); do
            be32 "$1"; be32 "$2"; be16 "$3"
            shift 3
        done
        nodes
    } > "$out"
}

mkdir -p ArchiveStorageReader ArchiveStorageHeader ArchiveStorageConverter
reader=ArchiveStorageReader

# Raw chunks, section first.
head -c 1000 "$work/data" > "$work/raw1"
tail -c +1001 "$work/data" > "$work/raw2"
section "$work/raw.section" 1000 1000 0 $((data_size - 1000)) $((data_size - 1000)) 0
fs_archive "$reader/raw-chunks" 8 $((0x240)) "$work/raw.section" "$work/data"
# The same with the header of version 6, which is not padded.
fs_archive "$reader/raw-chunks-version-6" 6 $((0x240)) "$work/raw.section" "$work/data"
# No directory: the archive opens with no nodes.
fs_archive "$reader/no-directory" 8 $((0x200)) "$work/raw.section" "$work/data"

# LZ4 and LZ4HC chunks of the two files, section last.
lz4_block "$work/first" > "$work/first.lz4"
lz4_block "$work/second" -12 > "$work/second.lz4hc"
cat "$work/first.lz4" "$work/second.lz4hc" > "$work/lz4.stored"
section "$work/lz4.section" "$first_size" "$(size "$work/first.lz4")" 2 \
    "$second_size" "$(size "$work/second.lz4hc")" 3
fs_archive "$reader/lz4-chunks-section-last" 8 $((0xC0)) "$work/lz4.section" "$work/lz4.stored"
# The same with the section compressed by LZ4 and by LZMA, first.
fs_archive "$reader/lz4-chunks-lz4-section" 8 $((0x242)) "$work/lz4.section" "$work/lz4.stored"
fs_archive "$reader/lz4-chunks-lzma-section" 8 $((0x241)) "$work/lz4.section" "$work/lz4.stored"

# One LZMA stream of all the data, and two streams, one per file.
lzma_stream "$work/data" > "$work/data.lzma"
section "$work/lzma.section" "$data_size" "$(size "$work/data.lzma")" $((0x41))
fs_archive "$reader/lzma-stream" 8 $((0x240)) "$work/lzma.section" "$work/data.lzma"
lzma_stream "$work/first" > "$work/first.lzma"
lzma_stream "$work/second" > "$work/second.lzma"
cat "$work/first.lzma" "$work/second.lzma" > "$work/lzma2.stored"
section "$work/lzma2.section" "$first_size" "$(size "$work/first.lzma")" $((0x41)) \
    "$second_size" "$(size "$work/second.lzma")" $((0x41))
fs_archive "$reader/lzma-streams-section-last" 8 $((0xC0)) "$work/lzma2.section" "$work/lzma2.stored"

# "OxlenWeb" with version 6: the "OxlenFS" layout behind the older signature.
fs_archive "$reader/web-version-6" 6 $((0x240)) "$work/lz4.section" "$work/lz4.stored" OxlenWeb

# The older formats' one block begins with their directory: a count, then path, offset and size.
older_data() {
    local directory=$((4 + 7 + 8 + 14 + 8))
    be32 2
    str "level0"; be32 "$directory"; be32 "$first_size"
    str "shared.assets"; be32 $((directory + first_size)); be32 "$second_size"
    cat "$work/data"
}
older_data > "$work/older"
older_size=$(size "$work/older")

# An "OxlenWeb" or "OxlenRaw" file: signature, version, and the one block's stored bytes.
older_archive() {
    local out=$1 signature=$2 version=$3 stored=$4
    local stored_size header
    stored_size=$(size "$stored")
    header=$((${#signature} + 1 + 4 + 6 + 6 + 4 + 4 + 4 + 4 + 8))
    ((version >= 4)) && header=$((header + 20))
    ((version >= 2)) && header=$((header + 4))
    ((version >= 3)) && header=$((header + 4))
    {
        str "$signature"; be32 "$version"; str "5.x.x"; str "2.6.1"
        ((version >= 4)) && zeros 20
        be32 0; be32 "$header"; be32 1; be32 1; be32 "$stored_size"; be32 "$older_size"
        ((version >= 2)) && be32 $((header + stored_size))
        ((version >= 3)) && be32 0
        cat "$stored"
    } > "$out"
}
# The web stream keeps the .lzma header's 8-byte size, which the reader skips.
xz --format=lzma --lzma1=preset=0,dict=64KiB -c "$work/older" > "$work/older.lzma"
older_archive "$reader/web-version-5" OxlenWeb 5 "$work/older.lzma"
older_archive "$reader/web-version-3" OxlenWeb 3 "$work/older.lzma"
older_archive "$reader/raw-version-4" OxlenRaw 4 "$work/older"
older_archive "$reader/raw-version-1" OxlenRaw 1 "$work/older"

# "OxlenArchive": a header position, at it the version and the directory's position, there the
# data offset, the nodes and the block table; the data follows the table. Two raw blocks.
archive_table() {
    local data_offset=$1
    be32 "$data_offset"
    nodes
    be32 2
    be64 0; be64 1000; be64 "$data_size"
    be64 0; be32 0; be32 0
    be64 1000; be32 0; be32 0
    be64 "$data_size"; be32 0; be32 0
}
header_position=$((13 + 8))
directory_position=$((4 + 6 + 6 + 24 + 4))
table_size=$(archive_table 0 | wc -c)
{
    str "OxlenArchive"; be64 "$header_position"
    be32 5; str "5.x.x"; str "0.0.0"; zeros 24; be32 "$directory_position"
    archive_table $((header_position + directory_position + table_size))
    cat "$work/data"
} > "$reader/archive-version-5"

cp "$reader"/* ArchiveStorageHeader/

# Converter seeds: control byte 0 = type | thread << 2 | n << 3 (chunk size n * n * 128), then four
# piece-size bytes (b * b / 16 + 1).
converter_seed() {
    local out=$1 control=$2 pieces=$3 archive=$4
    { hex "$control$pieces"; cat "$reader/$archive"; } > "ArchiveStorageConverter/$out"
}
# LZMA streams to LZ4 chunks of 2 KB in pieces of 1, 57, 1 and 145 bytes.
converter_seed lzma-to-lz4 "$(printf %02x $((2 | 4 << 3)))" 001e0030 lzma-stream
# The same on the converter's thread, whole.
converter_seed lzma-to-lz4-threaded "$(printf %02x $((2 | 1 << 2 | 4 << 3)))" ffffffff lzma-streams-section-last
# The older web stream to one uncompressed stream.
converter_seed web-to-uncompressed "$(printf %02x $((0 | 8 << 3)))" 40404040 web-version-5
# LZ4 chunks asked for LZ4: copied.
converter_seed lz4-copied "$(printf %02x $((2 | 8 << 3)))" 10203040 lz4-chunks-section-last
# Raw chunks to LZ4 a byte at a time.
converter_seed raw-to-lz4-bytewise "$(printf %02x $((2 | 2 << 3)))" 00000000 raw-chunks
