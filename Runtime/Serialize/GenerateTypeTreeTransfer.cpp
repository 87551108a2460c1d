#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Bit 31 of a byte offset: relative to the managed object.
constexpr uint32_t kManagedOffsetBit = 0x80000000u;

// The offset of `data` in [begin, begin + size), or -1. The whole difference counts: cut to 32 bits,
// an address 4 GB away from the object (a temporary on the stack) could seem to lie inside it.
int64_t OffsetInRange(const char* data, const char* begin, int size)
{
    if (begin == nullptr)
        return -1;
    const int64_t offset = int64_t(uintptr_t(data) - uintptr_t(begin));
    return offset >= 0 && offset < size ? offset : -1;
}
} // namespace

GenerateTypeTreeTransfer::GenerateTypeTreeTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectPtr,
                                                   int objectSize)
    : m_TypeTree(&tree), m_ObjectPtr(static_cast<char*>(objectPtr)), m_ObjectSize(objectSize),
      m_ScriptingObject(nullptr), m_ScriptingObjectSize(0), m_IndexCounter(0)
{
    m_Flags = flags;
    tree.GetData()->m_FlagsAtGeneration = flags;
}

void GenerateTypeTreeTransfer::SetScriptingObject(ScriptingObjectPtr object, int size)
{
    m_ScriptingObject = reinterpret_cast<char*>(object.GetBackendPointer());
    m_ScriptingObjectSize = size;
}

void GenerateTypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, char* data,
                                             TransferMetaFlags metaFlags)
{
    TypeTreeShareableData& tree = *m_TypeTree->GetData();
    int index = 0;
    if (!m_ActiveFather.IsNull())
    {
        const int father = int(m_ActiveFather.GetNodeIndex());
        index = tree.AddChildNode(father);
        // Marks given to a field reach all its descendants; whether a child aligns is its own.
        tree.m_Nodes[index].m_MetaFlag = (metaFlags | tree.m_Nodes[father].m_MetaFlag) & ~uint32_t(kMetaChildAligned);
    }
    else
    {
        tree.m_Nodes[0].m_MetaFlag = metaFlags;
    }
    const TypeTreeIterator node(m_TypeTree, &tree, size_t(index));
    m_TypeTree->AssignTypeString(node, typeName);
    m_TypeTree->AssignNameString(node, name);
    TypeTreeNode& created = tree.m_Nodes[index];
    created.m_ByteSize = 0;
    if ((created.m_MetaFlag & kMetaDebugField) != 0 && HasFlag(kTransferNoDebugIndices))
        created.m_Index = -1;
    else
        created.m_Index = m_IndexCounter++;
    if (data != nullptr)
        RecordByteOffset(index, data);
    m_ActiveFather = node;
}

void GenerateTypeTreeTransfer::RecordByteOffset(int nodeIndex, const char* data)
{
    const TypeTreeIterator node(m_TypeTree, m_TypeTree->GetData(), size_t(nodeIndex));
    const int64_t native = OffsetInRange(data, m_ObjectPtr, m_ObjectSize);
    if (native >= 0)
    {
        m_TypeTree->AssignByteOffset(node, uint32_t(native));
        return;
    }
    const int64_t managed = OffsetInRange(data, m_ScriptingObject, m_ScriptingObjectSize);
    if (managed >= 0)
        m_TypeTree->AssignByteOffset(node, uint32_t(managed) | kManagedOffsetBit);
}

void GenerateTypeTreeTransfer::EndTransfer()
{
    AssertMsg(!m_ActiveFather.IsNull(), "EndTransfer without an open node");
    TypeTreeShareableData& tree = *m_TypeTree->GetData();
    const TypeTreeNode& closed = tree.m_Nodes[m_ActiveFather.GetNodeIndex()];
    m_ActiveFather = m_ActiveFather.Father();
    if (m_ActiveFather.IsNull())
        return;
    TypeTreeNode& father = tree.m_Nodes[m_ActiveFather.GetNodeIndex()];
    if (father.m_ByteSize == -1 || closed.m_ByteSize == -1)
        father.m_ByteSize = -1;
    else
        father.m_ByteSize += closed.m_ByteSize;
    if ((closed.m_MetaFlag & kMetaChildAligned) != 0)
        father.m_MetaFlag |= kMetaChildAligned;
}

void GenerateTypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, int& size,
                                                  TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_TypeTree->GetData()->m_Nodes[m_ActiveFather.GetNodeIndex()].m_TypeFlags |= TypeTreeNode::kFlagIsArray;
    Transfer(size, "size");
}

void GenerateTypeTreeTransfer::EndArrayTransfer()
{
    SetByteSize(-1);
    EndTransfer();
}

void GenerateTypeTreeTransfer::AddTypeFlags(uint8_t typeFlags)
{
    m_TypeTree->GetData()->m_Nodes[m_ActiveFather.GetNodeIndex()].m_TypeFlags |= typeFlags;
}

void GenerateTypeTreeTransfer::SetVersion(int version)
{
    m_TypeTree->GetData()->m_Nodes[m_ActiveFather.GetNodeIndex()].m_Version = int16_t(version);
}

void GenerateTypeTreeTransfer::Align()
{
    if (m_ActiveFather.IsNull())
        return;
    const TypeTreeIterator last = m_ActiveFather.Children().Last();
    if (last.IsNull())
        return;
    TypeTreeShareableData& tree = *m_TypeTree->GetData();
    tree.m_Nodes[last.GetNodeIndex()].m_MetaFlag |= kMetaAlignAfter;
    tree.m_Nodes[m_ActiveFather.GetNodeIndex()].m_MetaFlag |= kMetaChildAligned;
}

void GenerateTypeTreeTransfer::SetByteSize(int size)
{
    m_TypeTree->GetData()->m_Nodes[m_ActiveFather.GetNodeIndex()].m_ByteSize = size;
}

void GenerateTypeTreeTransfer::BeginObjectTransfer(Object& object)
{
    BeginTransfer(kTransferNameIdentifierBase, object.GetType()->GetName(), reinterpret_cast<char*>(&object),
                  kMetaNone);
}

void GenerateTypeTreeTransfer::BeginReferenceTransfer(const char* name, const Oxlen::Type* target, char* data,
                                                      TransferMetaFlags metaFlags)
{
    core::string typeName("PPtr<", kMemTempAlloc);
    typeName += target->GetName();
    typeName += ">";
    BeginTransfer(name, typeName.c_str(), data, metaFlags);
}

void GenerateTypeTreeTransfer::DescribeReferenceFields()
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID", kMetaInternal);
    Transfer(pathID, "m_PathID", kMetaInternal);
}

void GenerateTypeTreeTransfer::TransferTypeless(unsigned*, const char* name, TransferMetaFlags metaFlags)
{
    int count = 0;
    BeginArrayTransfer(name, "TypelessData", count, metaFlags);
    uint8_t byte = 0;
    Transfer(byte, "data");
    EndArrayTransfer();
    Align();
}

void GenerateTypeTreeTransfer::TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfo& info, void*,
                                                     unsigned, int, const Oxlen::Type*)
{
    Transfer(info, name);
}
