#pragma once
// AssetReference: a counted handle that keeps an asset alive through unused-asset collection, for
// code that holds assets outside serialized references (the playables hold their clips and
// controllers this way). Every handle with a non-zero id counts once in the storage. Main thread
// only, like the storage.
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class AssetReference
{
public:
    AssetReference() = default;
    explicit AssetReference(PPtr<Object> asset);
    // A copy is a handle of its own: it counts once more, so both may be destroyed.
    AssetReference(const AssetReference& other);
    AssetReference& operator=(const AssetReference& other);
    ~AssetReference();

    int32_t GetInstanceID() const { return m_InstanceID; }
    PPtr<Object> GetAsset() const { return PPtr<Object>(m_InstanceID); }

    // The asset as an object reference, so that reference visitors (the collector's remap walk
    // among them) see it; a visitor that rewrites references moves the count to the new asset.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> asset(m_InstanceID);
        transfer.Transfer(asset, "m_Asset");
        Reset(asset.GetInstanceID());
    }

private:
    // Takes a reference to `instanceID` and releases the one held, unless they are the same.
    void Reset(int32_t instanceID);

    int32_t m_InstanceID = 0;
};
