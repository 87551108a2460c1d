#pragma once
// Type trees written out for comparison, one line per node: "level name:type size meta", then
// " v<version>" when not 1 and " t<type flags>" when set.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

typedef std::vector<std::string> NodeLines;

inline NodeLines TypeTreeLines(const TypeTree& tree)
{
    NodeLines lines;
    const TypeTreeShareableData& data = *tree.GetData();
    for (size_t i = 0; i < data.m_Nodes.size(); ++i)
    {
        const TypeTreeIterator it(&tree, &data, i);
        const TypeTreeNode& node = *it.GetNode();
        char line[512];
        snprintf(line, sizeof(line), "%d %s:%s %d 0x%x", int(node.m_Level), it.Name().c_str(), it.Type().c_str(),
                 node.m_ByteSize, node.m_MetaFlag);
        std::string text = line;
        if (node.m_Version != 1)
            text += " v" + std::to_string(node.m_Version);
        if (node.m_TypeFlags != 0)
            text += " t" + std::to_string(node.m_TypeFlags);
        lines.push_back(text);
    }
    return lines;
}
