// The references block written after a managed object's fields, and its type-tree template.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingClassConverter.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr int32_t kWrittenVersion = 2;
constexpr TransferInstructionFlags kTransferCloning = TransferInstructionFlags(0x80);

typedef dynamic_array<std::pair<int64_t, ScriptingObjectPtr>> OrderedReferences;

// Every instance reachable from the host through reference fields: each referenced instance's
// fields go through the writer's commands into a scratch stream, where its own reference fields
// register what they hold. Its before-serialization callback waits for the real write.
void CollectAllReferences(const StreamedBinaryWrite& transfer, ManagedReferencesTransferState& state,
                          OrderedReferences& ordered)
{
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    MemoryCacheWriter sink(scratch);
    StreamedBinaryWrite collector;
    collector.Init(transfer.GetFlags() | kTransferCloning, transfer.GetBuildTarget(), nullptr).InitWrite(sink);
    collector.SetManagedReferencesTransferState(&state);
    for (size_t i = 0; i < state.GetObjectsToWrite().size(); ++i)
    {
        const ScriptingObjectPtr instance = state.GetObjectsToWrite()[i];
        if (instance)
            TransferScriptingObjectFields(collector,
                                          GeneralMonoObject::ForObject(instance, scripting_object_get_class(instance)));
    }
    collector.SetManagedReferencesTransferState(nullptr);
    (void)collector.GetCachedWriter().CompleteWriting();
    state.PrepareReferencesForOrderedWrite(ordered);
}

void WriteString(StreamedBinaryWrite& transfer, const core::string& text)
{
    const int32_t length = int32_t(text.size());
    transfer.GetCachedWriter().Write(&length, sizeof(length));
    transfer.GetCachedWriter().Write(text.data(), text.size());
    transfer.Align();
}

void StringTemplate(GenerateTypeTreeTransfer& tree, const char* name)
{
    core::string text(kMemTempAlloc);
    tree.Transfer(text, name);
}
} // namespace

void TransferReferencesBlock(StreamedBinaryWrite& transfer, ManagedReferencesTransferState& state)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.Write(&kWrittenVersion, sizeof(kWrittenVersion));
    OrderedReferences ordered(kMemTempAlloc);
    CollectAllReferences(transfer, state, ordered);
    const int32_t count = int32_t(ordered.size());
    writer.Write(&count, sizeof(count));
    for (const auto& [id, instance] : ordered)
    {
        writer.Write(&id, sizeof(id));
        core::string className(kMemString), nameSpace(kMemString), assemblyName(kMemString);
        ScriptingClassPtr klass = instance ? scripting_object_get_class(instance) : nullptr;
        ScriptingClassConverter::ToFullFQN(klass, className, nameSpace, assemblyName);
        WriteString(transfer, className);
        WriteString(transfer, nameSpace);
        WriteString(transfer, assemblyName);
        if (instance)
            TransferScriptingObjectFields(transfer, GeneralMonoObject::ForObject(instance, klass));
    }
    transfer.Align();
    state.CompleteWriteTransfer();
}

void TransferReferencesBlock(GenerateTypeTreeTransfer& tree, ManagedReferencesTransferState&)
{
    tree.BeginTransfer("references", "ManagedReferencesRegistry", nullptr, kMetaInternal);
    tree.AddTypeFlags(TypeTreeNode::kFlagIsRegistry);
    int32_t version = kWrittenVersion;
    tree.Transfer(version, "version");
    tree.BeginTransfer("RefIds", "vector", nullptr, kMetaNone);
    int count = 0;
    tree.BeginArrayTransfer("Array", "Array", count, kMetaNone);
    tree.BeginTransfer("data", "ReferencedObject", nullptr, kMetaNone);
    int64_t id = 0;
    tree.Transfer(id, "rid");
    tree.BeginTransfer("type", "ReferencedManagedType", nullptr, kMetaCompactValue);
    StringTemplate(tree, "class");
    StringTemplate(tree, "ns");
    StringTemplate(tree, "asm");
    tree.EndTransfer();
    tree.BeginTransfer("data", "ReferencedObjectData", nullptr, kMetaNone);
    tree.EndTransfer();
    tree.EndTransfer();
    tree.EndArrayTransfer();
    tree.EndTransfer();
    tree.Align();
    tree.EndTransfer();
}
