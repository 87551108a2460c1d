#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OXLEN_IMPLEMENT_OBJECT(PreloadData, 150);

namespace
{
bool LoadPreloadedAssets(Object& preloadData)
{
    for (const PPtr<Object>& asset : static_cast<PreloadData&>(preloadData).m_Assets)
    {
        if (asset.GetInstanceID() != 0 && InstanceIDToObject(asset.GetInstanceID()) == nullptr)
            return false;
    }
    return true;
}

void InstallPreloadAssetsLoader(void*)
{
    SetPreloadAssetsLoader(LoadPreloadedAssets);
}

void RemovePreloadAssetsLoader(void*)
{
    SetPreloadAssetsLoader(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_PreloadAssetsLoaderRecord(InstallPreloadAssetsLoader, RemovePreloadAssetsLoader, 0);
} // namespace

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Assets(label), m_Dependencies(label)
{
}

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

void PreloadData::GetInstanceIDArray(dynamic_array<int32_t>& instanceIDs) const
{
    instanceIDs.reserve(instanceIDs.size() + m_Assets.size());
    for (const PPtr<Object>& asset : m_Assets)
        instanceIDs.push_back(asset.GetInstanceID());
}
