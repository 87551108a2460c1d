#include "Runtime/Misc/AssetReferenceStorage.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<AssetReferenceStorage, true> gAssetReferenceStorage(kMemAssetReferenceId);
} // namespace

AssetReferenceStorage::AssetReferenceStorage(const MemLabelId& label) : m_Counts(label)
{
}

void AssetReferenceStorage::AddReference(int32_t instanceID)
{
    ++m_Counts[instanceID];
}

void AssetReferenceStorage::ReleaseReference(int32_t instanceID)
{
    auto found = m_Counts.find(instanceID);
    if (found == m_Counts.end())
    {
        ErrorStringMsg("Releasing an asset reference to instance %d that is not held", instanceID);
        return;
    }
    if (--found->second == 0)
        m_Counts.erase(found);
}

int AssetReferenceStorage::GetReferenceCount(int32_t instanceID) const
{
    const auto found = m_Counts.find(instanceID);
    return found != m_Counts.end() ? found->second : 0;
}

void AssetReferenceStorage::MarkTrackedAssetsAsUsed(MarkFunction* mark, void* state) const
{
    for (const auto& entry : m_Counts)
        mark(entry.first, state);
}

AssetReferenceStorage& GetAssetReferenceStorage()
{
    return *gAssetReferenceStorage;
}
