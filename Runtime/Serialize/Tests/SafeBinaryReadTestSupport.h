#pragma once
// Shared by the tests of the type-tree-driven reader: stored type trees written out node by node
// with their sizes, flags and versions, and a helper that reads stored bytes through such a tree.
//
//     StoredTree stored;
//     stored.Node(0, "Record", "Base", -1).Node(1, "SInt16", "value", 2).String(1, "name");
//     const SafeReadResult result = SafeRead(stored, bytes, [&](SafeBinaryRead& t) { t.Transfer(record, "Base"); });
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

// A stored tree, built depth-first: each node names its level (the root is 0).
class StoredTree
{
public:
    StoredTree();

    StoredTree& Node(int level, const char* type, const char* name, int byteSize, uint32_t metaFlag = 0,
                     int version = 1);
    // An array node of that type with its "size"; its element follows at level + 1.
    StoredTree& Array(int level, const char* type = "Array", const char* name = "Array", uint32_t metaFlag = 0);
    // A "string" field with its character array, aligned after it.
    StoredTree& String(int level, const char* name);
    // A "vector" field whose element follows at level + 2.
    StoredTree& Vector(int level, const char* name, uint32_t metaFlag = 0);
    // A reference field of type "PPtr<className>".
    StoredTree& Reference(int level, const char* className, const char* name, uint32_t metaFlag = 0);
    // Type flags of the node last added.
    StoredTree& Flags(uint8_t typeFlags);

    const TypeTree& Tree() const { return m_Tree; }

private:
    TypeTree m_Tree;
    std::vector<int> m_LastAtLevel;
    int m_Last = -1;
};

struct SafeReadResult
{
    size_t end;
    bool outOfBounds;
};

// Reads the bytes as one object of the stored tree through `describe(transfer)`, which begins the
// root itself; `prepare(transfer)` may set the reader's state first.
template <class Describe, class Prepare>
SafeReadResult SafeRead(const StoredTree& stored, const std::vector<uint8_t>& bytes, Describe&& describe,
                        TransferInstructionFlags flags, Prepare&& prepare)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.assign_range(bytes.begin(), bytes.end());
    MemoryCacheReader source(buffer);
    SafeBinaryRead transfer;
    CachedReader& cache = transfer.Init(stored.Tree().Root(), 0, int64_t(buffer.size()), flags, nullptr);
    prepare(transfer);
    cache.InitRead(source, 0, buffer.size());
    describe(transfer);
    const bool outOfBounds = cache.IsOutOfBounds();
    return {cache.End(), outOfBounds};
}

template <class Describe>
SafeReadResult SafeRead(const StoredTree& stored, const std::vector<uint8_t>& bytes, Describe&& describe,
                        TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    return SafeRead(stored, bytes, describe, flags, [](SafeBinaryRead&) {});
}
