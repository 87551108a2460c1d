#pragma once
// Type trees: the layout of one serialized type as a flat array of field nodes in depth-first
// pre-order, with names kept as offsets into the common-string buffer or into the tree's own
// string buffer. The node data (TypeTreeShareableData) is reference counted and shared by every
// TypeTree that describes the same layout; it is built once (generated, or read from a file by
// TypeTreeIO) by one owner and only read afterwards, from any thread.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Utilities/DynamicArray.h"

class TypeTreeIterator;

// One field. The in-memory node is byte for byte the 32-byte record of the current stored form.
struct TypeTreeNode
{
    enum TypeFlags : uint8_t
    {
        kFlagIsArray = 1 << 0,
        kFlagIsRef = 1 << 1,
        kFlagIsRegistry = 1 << 2,
        kFlagIsArrayOfRefs = 1 << 3,
    };

    // Bit 31 of a string offset selects the common-string buffer.
    static constexpr uint32_t kCommonStringBit = 0x80000000u;

    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_TypeFlags;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    // -1 when the size varies (arrays, strings and anything containing one).
    int32_t m_ByteSize;
    // -1 for fields left out of the generator's count.
    int32_t m_Index;
    // TransferMetaFlags bits.
    uint32_t m_MetaFlag;
    uint64_t m_RefTypeHash;
};
static_assert(sizeof(TypeTreeNode) == 32, "a node is its 32-byte stored record");
static_assert(offsetof(TypeTreeNode, m_Level) == 2 && offsetof(TypeTreeNode, m_TypeFlags) == 3 &&
                  offsetof(TypeTreeNode, m_TypeStrOffset) == 4 && offsetof(TypeTreeNode, m_NameStrOffset) == 8 &&
                  offsetof(TypeTreeNode, m_ByteSize) == 12 && offsetof(TypeTreeNode, m_Index) == 16 &&
                  offsetof(TypeTreeNode, m_MetaFlag) == 20 && offsetof(TypeTreeNode, m_RefTypeHash) == 24,
              "the stored record's field offsets");

// The node data. Edited only while unshared (GetRefCount() == 1); the label it was made with frees
// it and its arrays when the last reference goes.
class TypeTreeShareableData : public ThreadSharedObject<TypeTreeShareableData>
{
public:
    // One root node without names.
    explicit TypeTreeShareableData(const MemLabelId& label);

    // The offset of `text`: a common string, else the first equal string of the own buffer, else
    // the text appended to the own buffer.
    void CreateString(uint32_t& offset, const char* text);
    // Appends a child of `parentIndex` after everything appended so far (trees are built
    // depth-first) and returns its index.
    int AddChildNode(int parentIndex);

    // The stored forms. A read checks the whole stored tree before it replaces the nodes and the
    // strings; a failed read leaves them as they were.
    [[nodiscard]] bool BlobRead(const uint8_t*& cursor, const uint8_t* end, bool swap);
    [[nodiscard]] bool BlobReadV17AndPrior(const uint8_t*& cursor, const uint8_t* end, bool swap);
    // `withRefTypeHashes`: the 32-byte records of format 18 and above, else the 24-byte ones, whose
    // type flags keep only the array bit.
    void BlobWrite(dynamic_array<uint8_t>& out, bool swap, bool withRefTypeHashes = true) const;

    // The node's type or field name; null when the offset names no string of its buffer.
    const char* ResolveString(uint32_t offset) const;

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<uint8_t> m_Levels;
    // Next-sibling cache: -1 not yet known, -2 none. Written by const sibling searches, each thread
    // storing the same value.
    mutable dynamic_array<int32_t> m_NextIndex;
    dynamic_array<char> m_StringBuffer;
    // 0xFFFFFFFF none; bit 31 set: relative to the managed object. May be shorter than m_Nodes.
    dynamic_array<uint32_t> m_ByteOffsets;
    // TransferInstructionFlags of the generation; 0 for a tree read from a file.
    uint64_t m_FlagsAtGeneration;

private:
    friend class ThreadSharedObject<TypeTreeShareableData>;
    ~TypeTreeShareableData() = default;

    template <size_t RecordSize>
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap);
};

class TypeTree
{
public:
    class Pool;

    // Fresh node data under the label.
    explicit TypeTree(const MemLabelId& label);
    // Shares `data` (one more reference).
    TypeTree(TypeTreeShareableData* data, const MemLabelId& label);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    TypeTreeIterator Root() const;
    TypeTreeShareableData* GetData() const { return m_Data; }
    bool IsDataShared() const { return m_Data->GetRefCount() > 1; }

    Pool* GetReferencedTypes() const { return m_ReferencedTypes; }
    // A weak pool is not counted.
    void SetReferencedTypes(Pool* pool, bool weak);

    void AssignTypeString(const TypeTreeIterator& node, const char* text);
    void AssignNameString(const TypeTreeIterator& node, const char* text);
    void AssignByteOffset(const TypeTreeIterator& node, uint32_t offset);

private:
    TypeTreeShareableData& EditData();

    TypeTreeShareableData* m_Data;
    Pool* m_ReferencedTypes;
    bool m_PoolIsWeak;
};

// The type trees of the managed types that managed references in the described data may hold, by
// signature hash. Made under kMemTypeTree.
class TypeTree::Pool : public ThreadSharedObject<TypeTree::Pool>
{
public:
    Pool();

    dynamic_array<std::pair<unsigned long long, TypeTree>> m_Trees;

private:
    friend class ThreadSharedObject<TypeTree::Pool>;
    ~Pool() = default;
};
