#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

void InitializeTransferFunctionScriptingTraitsForStreamedBinaryRead(TransferFunctionScriptingTraits& traits);
void InitializeTransferFunctionScriptingTraitsForSafeBinaryRead(TransferFunctionScriptingTraits& traits);
void InitializeTransferFunctionScriptingTraitsForRemapPPtrTransfer(TransferFunctionScriptingTraits& traits);
void InitializeTransferFunctionScriptingTraitsForStreamedBinaryWrite(TransferFunctionScriptingTraits& traits);
void InitializeTransferFunctionScriptingTraitsForGenerateTypeTree(TransferFunctionScriptingTraits& traits);

namespace
{
dynamic_array<TransferFunctionScriptingTraits*>* s_TraitsCache = nullptr;

void OnRuntimeInitialized(void*)
{
    // The managed-code manager runs this list once its class tables are filled.
    CallbackArray& list = GlobalCallbacks::Get().registerTransferFunctionScriptingTraits;
    if (!list.IsRegistered(&AddCommonTransferFunctionsToScriptingTraitsCache))
        list.Register(&AddCommonTransferFunctionsToScriptingTraitsCache);
}

void OnRuntimeUninitialized(void*)
{
    GlobalCallbacks::Get().registerTransferFunctionScriptingTraits.Unregister(
        &AddCommonTransferFunctionsToScriptingTraitsCache);
    ClearTransferFunctionScriptingTraitsCache();
    OXLEN_DELETE(s_TraitsCache, kMemSerialization);
    s_TraitsCache = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_TraitsCacheRecord(&OnRuntimeInitialized, &OnRuntimeUninitialized, 0);
} // namespace

const TransferFunctionScriptingTraits::CommandGroup*
TransferFunctionScriptingTraits::FindGroup(ScriptingClassPtr klass) const
{
    for (const CommandGroup& group : groups)
    {
        if (group.klass == klass && klass != nullptr)
            return &group;
    }
    return nullptr;
}

TransferFunctionScriptingTraits* GetScriptingTraitsForTransferType(TransferType type)
{
    if (s_TraitsCache == nullptr || type < 0 || size_t(type) >= s_TraitsCache->size())
        return nullptr;
    return (*s_TraitsCache)[size_t(type)];
}

void AddTransferFunctionScriptingTraitsToCache(TransferType type, TransferFunctionScriptingTraits* traits)
{
    if (type < 0)
        return;
    if (s_TraitsCache == nullptr)
        s_TraitsCache =
            OXLEN_NEW(dynamic_array<TransferFunctionScriptingTraits*>, kMemSerialization)(kMemSerialization);
    if (s_TraitsCache->size() <= size_t(type))
        s_TraitsCache->resize_initialized(size_t(type) + 1, nullptr);
    TransferFunctionScriptingTraits*& slot = (*s_TraitsCache)[size_t(type)];
    if (slot != traits)
        OXLEN_DELETE(slot, kMemSerialization);
    slot = traits;
}

void ClearTransferFunctionScriptingTraitsCache()
{
    if (s_TraitsCache == nullptr)
        return;
    for (TransferFunctionScriptingTraits*& traits : *s_TraitsCache)
        OXLEN_DELETE(traits, kMemSerialization);
    s_TraitsCache->clear_dealloc();
}

void AddCommonTransferFunctionsToScriptingTraitsCache()
{
    TransferFunctionScriptingTraits* read = OXLEN_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsForStreamedBinaryRead(*read);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeStreamedBinaryRead, read);
    TransferFunctionScriptingTraits* tolerant = OXLEN_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsForSafeBinaryRead(*tolerant);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeSafeBinaryRead, tolerant);
    TransferFunctionScriptingTraits* remap = OXLEN_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsForRemapPPtrTransfer(*remap);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeRemapPPtr, remap);
    TransferFunctionScriptingTraits* write = OXLEN_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsForStreamedBinaryWrite(*write);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeStreamedBinaryWrite, write);
    TransferFunctionScriptingTraits* typeTree = OXLEN_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsForGenerateTypeTree(*typeTree);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeGenerateTypeTree, typeTree);
}
