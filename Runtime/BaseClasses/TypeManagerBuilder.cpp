#include "Runtime/BaseClasses/TypeManagerBuilder.h"

#include <cstring>

namespace
{
constexpr int32_t kNoNode = -1;
} // namespace

TypeManager::Builder::Builder() : m_Nodes(kMemTempAlloc) {}

void TypeManager::Builder::Build(RTTI* objectType, const core::hash_map<int32_t, RTTI*>& types)
{
    if (objectType->typeIndex == RTTI::kUnassignedTypeIndex)
        Add(objectType);
    for (const auto& entry : types)
    {
        RTTI* type = entry.second;
        if (!type->isStripped && type->typeIndex == RTTI::kUnassignedTypeIndex)
            Add(type);
    }
}

void TypeManager::Builder::Add(RTTI* type)
{
    // The registry owns every record, bases included; numbering is its one write to them.
    RTTI* base = const_cast<RTTI*>(type->baseType);
    if (base != nullptr && base->typeIndex == RTTI::kUnassignedTypeIndex)
        Add(base);
    const int32_t position = int32_t(m_Nodes.size());
    m_Nodes.push_back(Node{type, kNoNode, kNoNode});
    type->typeIndex = uint32_t(position);
    if (base == nullptr)
        return;
    int32_t* link = &m_Nodes[base->typeIndex].firstChild;
    while (*link != kNoNode && strcmp(m_Nodes[*link].type->className, type->className) < 0)
        link = &m_Nodes[*link].nextSibling;
    m_Nodes[position].nextSibling = *link;
    *link = position;
}

uint32_t TypeManager::Builder::Number()
{
    // Only the roots are unnumbered when the walk meets them: their subtrees are numbered inside.
    for (Node& node : m_Nodes)
        node.type->typeIndex = RTTI::kUnassignedTypeIndex;
    uint32_t total = 0;
    for (int32_t node = 0; node < int32_t(m_Nodes.size()); ++node)
    {
        if (m_Nodes[node].type->typeIndex == RTTI::kUnassignedTypeIndex)
            total += TraverseDepthFirst(node, total);
    }
    return total;
}

uint32_t TypeManager::Builder::TraverseDepthFirst(int32_t node, uint32_t first)
{
    uint32_t count = 1;
    for (int32_t child = m_Nodes[node].firstChild; child != kNoNode; child = m_Nodes[child].nextSibling)
        count += TraverseDepthFirst(child, first + count);
    m_Nodes[node].type->typeIndex = first;
    m_Nodes[node].type->descendantCount = count;
    return count;
}
