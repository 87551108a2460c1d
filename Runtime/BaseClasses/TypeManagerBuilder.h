#pragma once
// The tree that numbering builds once: one node per type, children kept in ascending order of
// class name, then a pre-order walk gives every type its index and the size of its subtree.
// Only TypeManager::InitializeAllTypes uses it.
#include <cstdint>

#include "Runtime/BaseClasses/TypeManager.h"

class TypeManager::Builder
{
public:
    struct Node
    {
        RTTI* type;
        int32_t firstChild;
        int32_t nextSibling;
    };

    Builder();

    // Object's tree first, so that Object is node 0, then every other registered type that is
    // not stripped. A type's record holds its node position until Number runs.
    void Build(RTTI* objectType, const core::hash_map<int32_t, RTTI*>& types);
    // Writes every node's type index and descendant count; returns the number of types.
    uint32_t Number();

    const dynamic_array<Node>& GetNodes() const { return m_Nodes; }

private:
    void Add(RTTI* type);
    uint32_t TraverseDepthFirst(int32_t node, uint32_t first);

    dynamic_array<Node> m_Nodes;
};
