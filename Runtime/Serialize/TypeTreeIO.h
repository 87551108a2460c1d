#pragma once
// Reading and writing the stored forms of a type tree inside serialized-file metadata. Called by
// the serialized-file reader and writer on the thread that owns the tree.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializedFileFormatVersion.h"

template <typename T, size_t Align>
class dynamic_array;
class TypeTree;

namespace TypeTreeIO
{
// Reads one stored tree of a file of `version` into the tree (which must not share its data and
// should hold only its root) and moves the cursor past it. `swap`: the file is big-endian. A failed
// read may leave part of a recursive tree behind; the caller discards the tree.
[[nodiscard]] bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end,
                                SerializedFileFormatVersion version, bool swap);
// Appends the tree in the stored form of `version` (9 and above: the recursive form at 9 and 11,
// the blob of 24-byte nodes at 10 and 12 to 17, of 32-byte nodes from 18); a tree that is only its
// unnamed root as the blob of no nodes, which reads back as such a tree. The older forms keep only
// the array bit of a node's type flags, as their readers do.
void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t, 0>& out, bool swap,
                   SerializedFileFormatVersion version = kCurrentSerializeVersion);
} // namespace TypeTreeIO
