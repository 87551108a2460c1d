// The blob forms of a type tree: the node count, the string-buffer size, the node records and the
// string buffer, in the file's byte order. Records are 32 bytes from format version 18 and 24
// bytes (without the reference-type hash) before.
#include <cstring>

#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CommonString.h"

namespace
{
constexpr size_t kOlderRecordSize = offsetof(TypeTreeNode, m_RefTypeHash);

void SwapNodeFields(TypeTreeNode& node)
{
    node.m_Version = SwapFormatBytes(node.m_Version);
    node.m_TypeStrOffset = SwapFormatBytes(node.m_TypeStrOffset);
    node.m_NameStrOffset = SwapFormatBytes(node.m_NameStrOffset);
    node.m_ByteSize = SwapFormatBytes(node.m_ByteSize);
    node.m_Index = SwapFormatBytes(node.m_Index);
    node.m_MetaFlag = SwapFormatBytes(node.m_MetaFlag);
}

// Names must be whole strings of their buffer: offsets come from the file.
class StoredStrings
{
public:
    StoredStrings(const char* buffer, size_t size) : m_TerminatedSize(size)
    {
        // Every offset below the last NUL starts a terminated string.
        while (m_TerminatedSize > 0 && buffer[m_TerminatedSize - 1] != '\0')
            --m_TerminatedSize;
    }

    bool IsValid(uint32_t offset) const
    {
        if ((offset & TypeTreeNode::kCommonStringBit) == 0)
            return offset < m_TerminatedSize;
        // A common string is unique only from its first character, which trees compare by pointer.
        const uint32_t common = offset & ~TypeTreeNode::kCommonStringBit;
        return common < Oxlen::CommonString::kStringBufferSize &&
               (common == 0 || Oxlen::CommonString::BufferBegin[common - 1] == '\0');
    }

private:
    size_t m_TerminatedSize;
};

// One root at level 0, every other node below it and at most one level deeper than the node
// before, so that every node but the root has a father.
bool AreValidNodes(const dynamic_array<TypeTreeNode>& nodes, const StoredStrings& strings)
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const TypeTreeNode& node = nodes[i];
        const bool levelFits =
            i == 0 ? node.m_Level == 0 : node.m_Level >= 1 && node.m_Level <= nodes[i - 1].m_Level + 1;
        if (!levelFits || !strings.IsValid(node.m_TypeStrOffset) || !strings.IsValid(node.m_NameStrOffset))
            return false;
    }
    return true;
}
} // namespace

template <size_t RecordSize>
bool TypeTreeShareableData::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    FormatBytesReader in(cursor, cursor, end, swap);
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!in.Read(nodeCount))
        return false;
    if (nodeCount == 0)
    {
        cursor = in.Cursor();
        return true;
    }
    const bool countsRead = in.Read(stringSize);
    cursor = in.Cursor();
    if (!countsRead || !in.Fits(nodeCount, RecordSize) || in.Remaining() - nodeCount * RecordSize < stringSize)
        return false;

    dynamic_array<TypeTreeNode> nodes(GetMemoryLabel());
    nodes.resize_uninitialized(nodeCount);
    for (TypeTreeNode& node : nodes)
    {
        node.m_RefTypeHash = 0;
        if (!in.ReadBytes(&node, RecordSize))
            return false;
        if (swap)
            SwapNodeFields(node);
        if (RecordSize == kOlderRecordSize && node.m_TypeFlags != 0)
            node.m_TypeFlags = TypeTreeNode::kFlagIsArray;
    }
    const char* strings = reinterpret_cast<const char*>(in.Cursor());
    if (!in.Skip(stringSize) || !AreValidNodes(nodes, StoredStrings(strings, stringSize)))
        return false;

    m_Nodes.swap(nodes);
    m_Levels.resize_uninitialized(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
        m_Levels[i] = m_Nodes[i].m_Level;
    m_NextIndex.assign(nodeCount, -1);
    m_StringBuffer.assign_range(strings, strings + stringSize);
    cursor = in.Cursor();
    return true;
}

bool TypeTreeShareableData::BlobRead(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    return ReadBlob<sizeof(TypeTreeNode)>(cursor, end, swap);
}

bool TypeTreeShareableData::BlobReadV17AndPrior(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    return ReadBlob<kOlderRecordSize>(cursor, end, swap);
}

void TypeTreeShareableData::BlobWrite(dynamic_array<uint8_t>& out, bool swap, bool withRefTypeHashes) const
{
    FormatBytesWriter writer(out, swap);
    writer.Write(uint32_t(m_Nodes.size()));
    writer.Write(uint32_t(m_StringBuffer.size()));
    for (TypeTreeNode node : m_Nodes)
    {
        // The hash and the two bytes are stored as they are in either byte order.
        if (swap)
            SwapNodeFields(node);
        if (!withRefTypeHashes)
            node.m_TypeFlags &= TypeTreeNode::kFlagIsArray;
        writer.WriteBytes(&node, withRefTypeHashes ? sizeof(node) : kOlderRecordSize);
    }
    writer.WriteBytes(m_StringBuffer.data(), m_StringBuffer.size());
}
