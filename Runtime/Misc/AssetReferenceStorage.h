#pragma once
// AssetReferenceStorage: how many AssetReference handles hold each asset, so that the unused-asset
// collector keeps those assets. The collector asks for the tracked ids while it marks external
// dependencies. Main thread only: references are taken and released by main-thread code and the
// collector marks on the main thread, so there is no lock.
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"

struct MemLabelId;

class AssetReferenceStorage
{
public:
    // What the collector passes to mark one id as a root; `state` is its marking context.
    using MarkFunction = void(int32_t instanceID, void* state);

    explicit AssetReferenceStorage(const MemLabelId& label);
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    void AddReference(int32_t instanceID);
    // An id released more often than it was added is a caller's fault: it is reported, not counted.
    void ReleaseReference(int32_t instanceID);

    // 0 for an id nobody holds.
    int GetReferenceCount(int32_t instanceID) const;
    // Marks every tracked id, in table order.
    void MarkTrackedAssetsAsUsed(MarkFunction* mark, void* state) const;

private:
    core::hash_map<int32_t, int> m_Counts;
};

// Created and destroyed with the engine's static initialisation.
AssetReferenceStorage& GetAssetReferenceStorage();
