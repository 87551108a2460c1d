// Feeds arbitrary bytes to the readers of stored type trees (the current and the older blob form,
// the recursive form) and of serialized-file metadata. The first byte chooses the reader (low two
// bits: 0 current blob, 1 older blob, 2 recursive form, 3 metadata) and the byte order (bit 7:
// big-endian); the recursive form and the metadata take their format version from the second.
// What a reader accepts must be usable without further checks: every node of a tree is walked and
// printed, a tree written back in the current form reads back unchanged, and accepted metadata
// written back reads back with the same records.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
enum Form
{
    kCurrentBlob,
    kOlderBlob,
    kRecursive,
    kMetadata,
};

// Objects of accepted metadata lie in [0x1000, 0x1000 + 1 MB).
const SerializedFileLayout kLayout = {48, 40, 48, 0, 0x1000, 0x101000};

// Every input may register a stub type per persistent id it names; a fresh registry now and then
// keeps a long run's memory flat.
constexpr int kInputsPerRegistry = 20000;
int s_InputsLeft = 0;

void RestartRegistries()
{
    if (s_InputsLeft-- > 0)
        return;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterBuiltinTypes();
    TypeManager::Get().InitializeAllTypes();
    s_InputsLeft = kInputsPerRegistry;
}

bool SameTrees(const TypeTree& a, const TypeTree& b)
{
    const TypeTreeShareableData& x = *a.GetData();
    const TypeTreeShareableData& y = *b.GetData();
    return x.m_Nodes.size() == y.m_Nodes.size() && x.m_StringBuffer.size() == y.m_StringBuffer.size() &&
           fuzzing::SameBytes(x.m_Nodes.data(), y.m_Nodes.data(), x.m_Nodes.size() * sizeof(TypeTreeNode)) &&
           fuzzing::SameBytes(x.m_StringBuffer.data(), y.m_StringBuffer.data(), x.m_StringBuffer.size());
}

// Walks every node as a reader of the tree would.
void UseTree(const TypeTree& tree)
{
    size_t nodes = 0;
    for (TypeTreeIterator it = tree.Root(); !it.IsNull(); ++nodes)
    {
        fuzzing::Check(!it.Type().IsNull() || tree.GetData()->m_Nodes.size() == 1);
        fuzzing::Check(it.GetNodeIndex() == 0 || !it.Father().IsNull());
        (void)it.FindChild("m_Name");
        if (!it.Children().IsNull())
        {
            it = it.Children();
            continue;
        }
        while (!it.IsNull() && it.Next().IsNull())
            it = it.Father();
        if (!it.IsNull())
            it = it.Next();
    }
    fuzzing::Check(nodes == tree.GetData()->m_Nodes.size());
    core::string text(kMemTempAlloc);
    tree.Root().DebugPrint(text, 0, kDebugPrintAll);
}

void CheckRewrittenTree(const TypeTree& tree, bool bigEndian)
{
    dynamic_array<uint8_t> written(kMemTempAlloc);
    TypeTreeIO::WriteTypeTree(tree, written, bigEndian);
    TypeTree reread(kMemTypeTree);
    const uint8_t* cursor = written.data();
    fuzzing::Check(
        TypeTreeIO::ReadTypeTree(reread, cursor, written.data() + written.size(), kCurrentSerializeVersion, bigEndian));
    fuzzing::Check(cursor == written.data() + written.size() && SameTrees(tree, reread));
}

void FuzzTree(const uint8_t* data, size_t size, SerializedFileFormatVersion version, bool bigEndian)
{
    TypeTree tree(kMemTypeTree);
    const uint8_t* cursor = data;
    if (!TypeTreeIO::ReadTypeTree(tree, cursor, data + size, version, bigEndian))
        return;
    fuzzing::Check(cursor >= data && cursor <= data + size);
    UseTree(tree);
    CheckRewrittenTree(tree, bigEndian);
    // The current form is stored as it lies in memory.
    if (version >= kRefTypeHashInNodes)
    {
        dynamic_array<uint8_t> written(kMemTempAlloc);
        TypeTreeIO::WriteTypeTree(tree, written, bigEndian);
        fuzzing::Check(size_t(cursor - data) == written.size() &&
                       fuzzing::SameBytes(data, written.data(), written.size()));
    }
}

void FuzzMetadata(const uint8_t* data, size_t size, SerializedFileFormatVersion version, bool bigEndian)
{
    SerializedFileMetadata metadata(kMemSerialization);
    if (ReadSerializedFileMetadata(data, size, version, bigEndian, kLayout, metadata) != kSerializedFileMetadataValid)
        return;
    for (const dynamic_array<SerializedType>* types : {&metadata.m_Types, &metadata.m_RefTypes})
    {
        for (const SerializedType& type : *types)
        {
            if (type.m_OldType != nullptr)
                UseTree(*type.m_OldType);
        }
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteSerializedFileMetadata(metadata, bigEndian, written);
    SerializedFileMetadata reread(kMemSerialization);
    fuzzing::Check(ReadSerializedFileMetadata(written.data(), written.size(), kCurrentSerializeVersion, bigEndian,
                                              kLayout, reread) == kSerializedFileMetadataValid);
    fuzzing::Check(reread.m_Types.size() == metadata.m_Types.size() &&
                   reread.m_Objects.size() == metadata.m_Objects.size() &&
                   reread.m_ScriptTypes.size() == metadata.m_ScriptTypes.size() &&
                   reread.m_Externals.size() == metadata.m_Externals.size() &&
                   reread.m_RefTypes.size() == metadata.m_RefTypes.size());
    for (size_t i = 0; i < metadata.m_Objects.size(); ++i)
        fuzzing::Check(reread.m_Objects[i].pathID == metadata.m_Objects[i].pathID &&
                       reread.m_Objects[i].typeIndex == metadata.m_Objects[i].typeIndex);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    RestartRegistries();
    const Form form = Form(data[0] & 3);
    const bool bigEndian = (data[0] & 0x80) != 0;
    switch (form)
    {
        case kCurrentBlob:
            FuzzTree(data + 1, size - 1, kCurrentSerializeVersion, bigEndian);
            break;
        case kOlderBlob:
            FuzzTree(data + 1, size - 1, kScriptTypeIndexInTypes, bigEndian);
            break;
        case kRecursive:
            FuzzTree(data + 2, size - 2, SerializedFileFormatVersion(data[1] % kBlobTypeTrees), bigEndian);
            break;
        case kMetadata:
            FuzzMetadata(data + 2, size - 2, SerializedFileFormatVersion(data[1] % (kCurrentSerializeVersion + 1)),
                         bigEndian);
            break;
    }
    return 0;
}
