#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFileFormatVersion.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeQueries.h"

namespace
{
// Managed references then carry the name of their declared class as their type, so that the
// comparison can accept a derived class where its base was.
constexpr TransferInstructionFlags kManagedReferencesTypedByClass = TransferInstructionFlags(0x800000000);

bool NodesStreamAlike(const TypeTreeNode& a, const TypeTreeNode& b)
{
    return a.m_ByteSize == b.m_ByteSize && a.m_Version == b.m_Version &&
           (a.m_MetaFlag & kMetaAlignAfter) == (b.m_MetaFlag & kMetaAlignAfter);
}

ScriptingClassPtr ClassOfType(const TypeTreeIterator& node)
{
    const TypeTreeString type = node.Type();
    return type.IsNull() ? nullptr : ScriptingClassConverter::FromFQN(core::string(type.c_str(), kMemTempAlloc));
}

bool TypesMatch(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (a.Type() == b.Type())
        return true;
    const ScriptingClassPtr classA = ClassOfType(a);
    if (classA == nullptr)
        return false;
    const ScriptingClassPtr classB = ClassOfType(b);
    return classB != nullptr && scripting_class_is_subclass_of(classA, classB);
}
} // namespace

int GetCurrentSerializeVersion()
{
    return kCurrentSerializeVersion;
}

void WriteObjectToVector(const Object& object, dynamic_array<uint8_t>& buffer, TransferInstructionFlags flags,
                         BuildTargetSelection target)
{
    buffer.clear();
    MemoryCacheWriter memory(buffer);
    StreamedBinaryWrite write;
    CachedWriter& writer = write.Init(flags, target, nullptr);
    writer.InitWrite(memory);
    // Writing leaves the object as it was.
    const_cast<Object&>(object).VirtualRedirectTransfer(write);
    const VFS::FileSize position = writer.GetPosition();
    if (!writer.CompleteWriting() || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, TransferInstructionFlags flags)
{
    // The block source only reads from the array.
    MemoryCacheReader memory(const_cast<dynamic_array<uint8_t>&>(buffer));
    StreamedBinaryRead read;
    read.SetFlags(flags);
    CachedReader& reader = read.GetCachedReader();
    reader.InitRead(memory, 0, buffer.size());
    object.VirtualRedirectTransfer(read);
    // A read past the end leaves the reader out of bounds with its position held at the end, so the
    // position alone does not tell.
    if (reader.End() > buffer.size() || reader.IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(const Object& source, Object& destination)
{
    if (source.GetType() != destination.GetType() ||
        (source.GetNeedsPerObjectTypeTree() && !TransferUtility::AreManagedHostsStreamedBinaryCompatibleWithRefCheck(
                                                   source, destination, kTransferSkipHierarchy)))
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToVector(source, buffer, kTransferSkipHierarchy, BuildTargetSelection());
    ReadObjectFromVector(destination, buffer, kTransferSkipHierarchy);
    destination.CheckConsistency();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

namespace TransferUtility
{
bool AreManagedHostsStreamedBinaryCompatibleWithRefCheck(const Object& a, Object& b, TransferInstructionFlags flags)
{
    if (a.GetNeedsPerObjectTypeTree() != b.GetNeedsPerObjectTypeTree())
        return false;
    TypeTree treeA(kMemTypeTree);
    TypeTree treeB(kMemTypeTree);
    TypeTreeCache::GetTypeTree(&a, flags | kManagedReferencesTypedByClass, treeA);
    TypeTreeCache::GetTypeTree(&b, flags | kManagedReferencesTypedByClass, treeB);
    return IsStreamedBinaryCompatibleWithRefTypeCheck(treeA.Root(), treeB.Root());
}

bool IsStreamedBinaryCompatibleWithRefTypeCheck(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    if (!NodesStreamAlike(*a.GetNode(), *b.GetNode()) || a.Name() != b.Name() || !TypesMatch(a, b))
        return false;
    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    for (; !childA.IsNull() && !childB.IsNull(); childA = childA.Next(), childB = childB.Next())
    {
        if (!IsStreamedBinaryCompatibleWithRefTypeCheck(childA, childB))
            return false;
    }
    return childA.IsNull() && childB.IsNull();
}
} // namespace TransferUtility

TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path)
{
    TypeTreeIterator current = node;
    for (;;)
    {
        const size_t length = TypeTreeQueries::FindTypeTreeSeparator(path);
        current = current.FindChild(core::string_ref(path, length));
        if (current.IsNull() || path[length] == '\0')
            return current;
        path += length + 1;
    }
}

namespace ScriptingClassConverter
{
// By the exact name: the runtime keeps no record of moved or renamed classes for this lookup yet.
ScriptingClassPtr FromFQN(const core::string& name)
{
    TypeTreeQueries::FullyQualifiedTypeNameParts parts;
    if (!TypeTreeQueries::FullyQualifiedTypeNameParts::TryGetFromString(name, parts) || parts.assemblyName.empty() ||
        !IsNatrunBound() || scripting_domain_get() == nullptr)
        return nullptr;
    const NatrunAssembly* assembly =
        NatrunBinding::natrun_domain_assembly_open(scripting_domain_get(), parts.assemblyName.c_str());
    return assembly != nullptr ? scripting_class_from_name(NatrunBinding::natrun_assembly_get_image(assembly),
                                                           parts.nameSpace.c_str(), parts.className.c_str())
                               : nullptr;
}
} // namespace ScriptingClassConverter
