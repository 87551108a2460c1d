#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(PreloadData, 150);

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
