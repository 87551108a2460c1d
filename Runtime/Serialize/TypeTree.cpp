#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/CommonString.h"

TypeTreeShareableData::TypeTreeShareableData(const MemLabelId& label)
    : ThreadSharedObject(label), m_Nodes(label), m_Levels(label), m_NextIndex(label), m_StringBuffer(label),
      m_ByteOffsets(label), m_FlagsAtGeneration(0)
{
    m_Nodes.push_back(TypeTreeNode{1, 0, 0, 0, 0, -1, -1, 0, 0});
    m_Levels.push_back(0);
    m_NextIndex.push_back(-1);
}

void TypeTreeShareableData::CreateString(uint32_t& offset, const char* text)
{
    const size_t length = strlen(text);
    const CommonStringTable* table = GetCommonStringTable();
    if (const char* common = table != nullptr ? table->FindCommonString(text, length) : nullptr)
    {
        offset = uint32_t(common - Oxlen::CommonString::BufferBegin) | TypeTreeNode::kCommonStringBit;
        return;
    }
    const char* buffer = m_StringBuffer.data();
    for (size_t at = 0; at < m_StringBuffer.size(); at += strlen(buffer + at) + 1)
    {
        if (strcmp(buffer + at, text) == 0)
        {
            offset = uint32_t(at);
            return;
        }
    }
    offset = uint32_t(m_StringBuffer.size());
    if (text >= buffer && text < buffer + m_StringBuffer.size())
    {
        // The tail of one of the own strings: growing the buffer would move it.
        const core::string copy(text, length, kMemTempAlloc);
        m_StringBuffer.insert_range(m_StringBuffer.end(), copy.c_str(), copy.c_str() + length + 1);
        return;
    }
    m_StringBuffer.insert_range(m_StringBuffer.end(), text, text + length + 1);
}

int TypeTreeShareableData::AddChildNode(int parentIndex)
{
    const uint8_t level = uint8_t(m_Nodes[parentIndex].m_Level + 1);
    m_Nodes.push_back(TypeTreeNode{1, level, 0, 0, 0, -1, -1, 0, 0});
    m_Levels.push_back(level);
    m_NextIndex.push_back(-1);
    return int(m_Nodes.size() - 1);
}

const char* TypeTreeShareableData::ResolveString(uint32_t offset) const
{
    if ((offset & TypeTreeNode::kCommonStringBit) != 0)
    {
        const uint32_t common = offset & ~TypeTreeNode::kCommonStringBit;
        return common < Oxlen::CommonString::kStringBufferSize ? Oxlen::CommonString::BufferBegin + common : nullptr;
    }
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : nullptr;
}

TypeTree::TypeTree(const MemLabelId& label)
    : m_Data(OXLEN_NEW(TypeTreeShareableData, label)(label)), m_ReferencedTypes(nullptr), m_PoolIsWeak(false)
{
}

TypeTree::TypeTree(TypeTreeShareableData* data, const MemLabelId&)
    : m_Data(data), m_ReferencedTypes(nullptr), m_PoolIsWeak(false)
{
    m_Data->AddRef();
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Data(other.m_Data), m_ReferencedTypes(other.m_ReferencedTypes), m_PoolIsWeak(other.m_PoolIsWeak)
{
    m_Data->AddRef();
    if (m_ReferencedTypes != nullptr && !m_PoolIsWeak)
        m_ReferencedTypes->AddRef();
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    other.m_Data->AddRef();
    m_Data->Release();
    m_Data = other.m_Data;
    SetReferencedTypes(other.m_ReferencedTypes, false);
    return *this;
}

TypeTree::~TypeTree()
{
    m_Data->Release();
    if (m_ReferencedTypes != nullptr && !m_PoolIsWeak)
        m_ReferencedTypes->Release();
}

TypeTreeIterator TypeTree::Root() const
{
    return TypeTreeIterator(this, m_Data, 0);
}

void TypeTree::SetReferencedTypes(Pool* pool, bool weak)
{
    if (pool != nullptr && !weak)
        pool->AddRef();
    if (m_ReferencedTypes != nullptr && !m_PoolIsWeak)
        m_ReferencedTypes->Release();
    m_ReferencedTypes = pool;
    m_PoolIsWeak = weak;
}

TypeTreeShareableData& TypeTree::EditData()
{
    AssertMsg(!IsDataShared(), "Shared type tree data is edited");
    return *m_Data;
}

void TypeTree::AssignTypeString(const TypeTreeIterator& node, const char* text)
{
    TypeTreeShareableData& data = EditData();
    data.CreateString(data.m_Nodes[node.GetNodeIndex()].m_TypeStrOffset, text);
}

void TypeTree::AssignNameString(const TypeTreeIterator& node, const char* text)
{
    TypeTreeShareableData& data = EditData();
    data.CreateString(data.m_Nodes[node.GetNodeIndex()].m_NameStrOffset, text);
}

void TypeTree::AssignByteOffset(const TypeTreeIterator& node, uint32_t offset)
{
    TypeTreeShareableData& data = EditData();
    const size_t index = node.GetNodeIndex();
    if (data.m_ByteOffsets.size() <= index)
        data.m_ByteOffsets.resize_initialized(index + 1, 0xFFFFFFFFu);
    data.m_ByteOffsets[index] = offset;
}

TypeTree::Pool::Pool() : ThreadSharedObject(kMemTypeTree), m_Trees(kMemTypeTree) {}
