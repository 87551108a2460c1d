#pragma once
// TypeTreeIterator: a cursor on one node of a type tree's flattened node array. Navigation that
// finds nothing gives the null iterator. Iterators are plain values over data they do not own: the
// tree must outlive them. Const throughout; only the next-sibling cache of the data is written.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

class TypeTree;
class TypeTreeShareableData;
struct TypeTreeNode;

// A node's type or field name. Common strings are unique in their buffer, so two different
// pointers into it never name equal texts.
struct TypeTreeString
{
    const char* m_Buffer;

    const char* c_str() const { return m_Buffer; }
    bool IsNull() const { return m_Buffer == nullptr; }

    friend bool operator==(const TypeTreeString& a, const TypeTreeString& b);
    friend bool operator!=(const TypeTreeString& a, const TypeTreeString& b) { return !(a == b); }
};

// The parts of a node DebugPrint writes, in this order on the line.
enum DebugPrintInstructions
{
    kDebugPrintMetaFlag = 0x01,
    kDebugPrintTypeFlags = 0x02,
    kDebugPrintByteSize = 0x04,
    kDebugPrintNodeIndex = 0x08,
    kDebugPrintType = 0x10,
    kDebugPrintName = 0x20,
    kDebugPrintByteOffset = 0x40,
    kDebugPrintAll = 0x7F,
};

class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_LinkedTypeTree(nullptr), m_TypeTreeData(nullptr), m_NodeIndex(0) {}
    TypeTreeIterator(const TypeTree* tree, const TypeTreeShareableData* data, size_t nodeIndex)
        : m_LinkedTypeTree(tree), m_TypeTreeData(data), m_NodeIndex(nodeIndex)
    {
    }

    bool IsNull() const { return m_TypeTreeData == nullptr; }
    const TypeTree* GetTypeTree() const { return m_LinkedTypeTree; }
    size_t GetNodeIndex() const { return m_NodeIndex; }

    const TypeTreeNode* GetNode() const;
    TypeTreeString Type() const;
    TypeTreeString Name() const;
    // 0xFFFFFFFF when the node has no byte offset.
    uint32_t ByteOffset() const;

    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator Last() const;
    // The first child whose name is exactly `name`.
    TypeTreeIterator FindChild(core::string_ref name) const;

    // Appends the node and its descendants, one line each, indented by tabs.
    void DebugPrint(core::string& out, int indentation, int instructions) const;

    friend bool operator==(const TypeTreeIterator& a, const TypeTreeIterator& b)
    {
        return a.m_TypeTreeData == b.m_TypeTreeData && a.m_NodeIndex == b.m_NodeIndex;
    }

private:
    TypeTreeIterator At(size_t index) const { return TypeTreeIterator(m_LinkedTypeTree, m_TypeTreeData, index); }
    uint8_t Level() const;

    const TypeTree* m_LinkedTypeTree;
    const TypeTreeShareableData* m_TypeTreeData;
    size_t m_NodeIndex;
};
