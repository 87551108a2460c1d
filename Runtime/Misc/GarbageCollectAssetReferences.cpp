// Assets held by counted asset references live through asset collections as long as a handle
// holds them: the storage's ids are roots of every collection from start-up to shutdown.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
void MarkAsRoot(int32_t instanceID, void* threadState)
{
    MarkInstanceIDAsRoot(instanceID, *static_cast<GarbageCollectorThreadState*>(threadState));
}

void MarkReferencedAssets(GarbageCollectorThreadState& threadState)
{
    GetAssetReferenceStorage().MarkTrackedAssetsAsUsed(&MarkAsRoot, &threadState);
}

void RegisterAssetReferenceMarking(void*)
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(&MarkReferencedAssets);
}

void UnregisterAssetReferenceMarking(void*)
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(&MarkReferencedAssets);
}

RegisterRuntimeInitializeAndCleanup s_AssetReferenceMarking(&RegisterAssetReferenceMarking,
                                                            &UnregisterAssetReferenceMarking);
} // namespace
