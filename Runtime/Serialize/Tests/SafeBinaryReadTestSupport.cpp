#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"

#include <cstring>
#include <string>

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

StoredTree::StoredTree() : m_Tree(kMemTypeTree) {}

StoredTree& StoredTree::Node(int level, const char* type, const char* name, int byteSize, uint32_t metaFlag,
                             int version)
{
    TypeTreeShareableData& data = *m_Tree.GetData();
    const int index = level == 0 ? 0 : data.AddChildNode(m_LastAtLevel[size_t(level - 1)]);
    m_LastAtLevel.resize(size_t(level + 1));
    m_LastAtLevel[size_t(level)] = index;
    const TypeTreeIterator it(&m_Tree, &data, size_t(index));
    m_Tree.AssignTypeString(it, type);
    m_Tree.AssignNameString(it, name);
    TypeTreeNode& node = data.m_Nodes[size_t(index)];
    node.m_ByteSize = byteSize;
    node.m_MetaFlag = metaFlag;
    node.m_Version = int16_t(version);
    m_Last = index;
    return *this;
}

StoredTree& StoredTree::Flags(uint8_t typeFlags)
{
    m_Tree.GetData()->m_Nodes[size_t(m_Last)].m_TypeFlags = typeFlags;
    return *this;
}

StoredTree& StoredTree::Array(int level, const char* type, const char* name, uint32_t metaFlag)
{
    return Node(level, type, name, -1, metaFlag).Flags(TypeTreeNode::kFlagIsArray).Node(level + 1, "int", "size", 4);
}

StoredTree& StoredTree::String(int level, const char* name)
{
    return Node(level, "string", name, -1, kMetaChildAligned)
        .Array(level + 1, "Array", "Array", kMetaAlignAfter)
        .Node(level + 2, "char", "data", 1);
}

StoredTree& StoredTree::Vector(int level, const char* name, uint32_t metaFlag)
{
    return Node(level, "vector", name, -1, metaFlag).Array(level + 1);
}

StoredTree& StoredTree::Reference(int level, const char* className, const char* name, uint32_t metaFlag)
{
    const std::string type = std::string("PPtr<") + className + ">";
    return Node(level, type.c_str(), name, 12, metaFlag)
        .Node(level + 1, "int", "m_FileID", 4, kMetaInternal)
        .Node(level + 1, "SInt64", "m_PathID", 8, kMetaInternal);
}
