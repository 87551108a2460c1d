#include "Runtime/Misc/AssetReference.h"

#include "Runtime/Misc/AssetReferenceStorage.h"

AssetReference::AssetReference(PPtr<Object> asset)
{
    Reset(asset.GetInstanceID());
}

AssetReference::AssetReference(const AssetReference& other)
{
    Reset(other.m_InstanceID);
}

AssetReference& AssetReference::operator=(const AssetReference& other)
{
    Reset(other.m_InstanceID);
    return *this;
}

AssetReference::~AssetReference()
{
    Reset(0);
}

void AssetReference::Reset(int32_t instanceID)
{
    if (instanceID == m_InstanceID)
        return;
    AssetReferenceStorage& storage = GetAssetReferenceStorage();
    if (instanceID != 0)
        storage.AddReference(instanceID);
    if (m_InstanceID != 0)
        storage.ReleaseReference(m_InstanceID);
    m_InstanceID = instanceID;
}
