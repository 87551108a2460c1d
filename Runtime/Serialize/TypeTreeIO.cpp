#include "Runtime/Serialize/TypeTreeIO.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/CommonString.h"

namespace
{
// Limits of the recursive form, which old files store depth-first with a child count per node.
constexpr uint32_t kMaxChildCount = 5000;
constexpr int kMaxDepth = 50;

constexpr const char kInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

// Reported as coming from the type tree's source file.
void LogInvalidHeader()
{
    DebugStringToFile(kInvalidHeader, "./Runtime/Serialize/TypeTree.cpp", __LINE__, -1, kLogModeError);
}

uint32_t CommonOffset(const char* literal)
{
    return uint32_t(literal - Oxlen::CommonString::BufferBegin) | TypeTreeNode::kCommonStringBit;
}

class RecursiveFormReader
{
public:
    RecursiveFormReader(TypeTreeShareableData& data, FormatBytesReader& in, SerializedFileFormatVersion version)
        : m_Data(data), m_In(in), m_Version(version)
    {
    }

    bool ReadNode(int index, int depth)
    {
        if (depth >= kMaxDepth)
        {
            LogInvalidHeader();
            return false;
        }
        if (!ReadFields(m_Data.m_Nodes[index]))
            return false;
        uint32_t childCount = 0;
        if (!m_In.Read(childCount))
            return false;
        // Unsigned: a negative count is refused too.
        if (childCount > kMaxChildCount)
        {
            LogInvalidHeader();
            return false;
        }
        for (uint32_t i = 0; i < childCount; ++i)
        {
            if (!ReadNode(m_Data.AddChildNode(index), depth + 1))
                return false;
        }
        return true;
    }

private:
    bool ReadFields(TypeTreeNode& node)
    {
        const char* type = nullptr;
        const char* name = nullptr;
        if (!m_In.ReadCString(type) || !m_In.ReadCString(name))
            return false;
        m_Data.CreateString(node.m_TypeStrOffset, type);
        // Old trees name 32-bit integers by their older names.
        if (node.m_TypeStrOffset == CommonOffset(Oxlen::CommonString::gLiteral_SInt32))
            node.m_TypeStrOffset = CommonOffset(Oxlen::CommonString::gLiteral_int);
        else if (node.m_TypeStrOffset == CommonOffset(Oxlen::CommonString::gLiteral_UInt32))
            node.m_TypeStrOffset = CommonOffset(Oxlen::CommonString::gLiteral_unsigned_int);
        m_Data.CreateString(node.m_NameStrOffset, name);

        const bool hasIndexAndMetaFlag = m_Version != kRecursiveNodesWithoutIndex;
        int32_t typeFlags = 0;
        int32_t version = 0;
        if (!m_In.Read(node.m_ByteSize) || (m_Version == kRecursiveNodesWithPadding && !m_In.Skip(4)) ||
            (hasIndexAndMetaFlag && !m_In.Read(node.m_Index)) || !m_In.Read(typeFlags) || !m_In.Read(version) ||
            (hasIndexAndMetaFlag && !m_In.Read(node.m_MetaFlag)))
            return false;
        node.m_TypeFlags = uint8_t(typeFlags);
        node.m_Version = int16_t(version);
        return true;
    }

    TypeTreeShareableData& m_Data;
    FormatBytesReader& m_In;
    SerializedFileFormatVersion m_Version;
};

bool UsesBlobForm(SerializedFileFormatVersion version)
{
    return version == kBlobTypeTrees || version >= kBlobTypeTreesForGood;
}

// Depth-first, each node followed by its child count and its children.
void WriteRecursiveNode(const TypeTreeIterator& node, FormatBytesWriter& out)
{
    const TypeTreeNode& fields = *node.GetNode();
    const char* type = node.Type().c_str();
    const char* name = node.Name().c_str();
    out.WriteString(type != nullptr ? type : "");
    out.WriteString(name != nullptr ? name : "");
    out.Write(fields.m_ByteSize);
    out.Write(fields.m_Index);
    out.Write(int32_t(fields.m_TypeFlags & TypeTreeNode::kFlagIsArray));
    out.Write(int32_t(fields.m_Version));
    out.Write(fields.m_MetaFlag);
    uint32_t childCount = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++childCount;
    out.Write(childCount);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteRecursiveNode(child, out);
}
} // namespace

namespace TypeTreeIO
{
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, SerializedFileFormatVersion version,
                  bool swap)
{
    AssertMsg(!tree.IsDataShared(), "A stored type tree is read into shared data");
    TypeTreeShareableData& data = *tree.GetData();
    if (version >= kRefTypeHashInNodes)
        return data.BlobRead(cursor, end, swap);
    if (UsesBlobForm(version))
        return data.BlobReadV17AndPrior(cursor, end, swap);
    FormatBytesReader in(cursor, cursor, end, swap);
    const bool read = RecursiveFormReader(data, in, version).ReadNode(0, 0);
    cursor = in.Cursor();
    return read;
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& out, bool swap, SerializedFileFormatVersion version)
{
    AssertMsg(version >= kHeaderAtStart && version <= kCurrentSerializeVersion,
              "Type trees are written in the forms of format versions 9 to 22");
    if (!UsesBlobForm(version))
    {
        FormatBytesWriter writer(out, swap);
        WriteRecursiveNode(tree.Root(), writer);
        return;
    }
    // A tree that describes nothing yet (an unnamed root) has no names a blob could point at.
    if (tree.GetData()->m_Nodes.size() == 1 && tree.Root().Type().IsNull())
    {
        FormatBytesWriter(out, swap).Write(uint32_t(0));
        return;
    }
    tree.GetData()->BlobWrite(out, swap, version >= kRefTypeHashInNodes);
}
} // namespace TypeTreeIO
