#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectLogSource.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_NAMESPACED_OBJECT(Oxlen, Component, 2);

namespace
{
typedef profiling::Marker::MetadataDesc Desc;

constinit Desc s_GameObjectIdDesc{nullptr, kOxlenProfilerMarkerDataTypeInstanceId,
                                  kOxlenProfilerMarkerDataUnitUndefined, "GameObject InstanceId"};
constinit Desc s_ComponentIdDesc{&s_GameObjectIdDesc, kOxlenProfilerMarkerDataTypeInstanceId,
                                 kOxlenProfilerMarkerDataUnitUndefined, "Component InstanceID"};
profiling::Marker s_SetGameObjectMarker(profiling::kProfilerCategoryLoading, "Component.SetGameObject", 0x1000,
                                        &s_ComponentIdDesc);
} // namespace

namespace Oxlen
{
const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetType()->GetName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SetEnabled(bool)
{
    DebugStringToFileFormatted(kLogModeWarning, kGameObjectLogSource, __LINE__,
                               "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled "
                               "on this class.",
                               GetType()->GetName());
}

void Component::SetGameObjectInternal(GameObject* gameObject)
{
    m_GameObject = gameObject;
    const int32_t ids[2] = {GetInstanceID(), gameObject != nullptr ? gameObject->GetInstanceID() : 0};
    const ProfilerMarkerData values[2] = {
        {kOxlenProfilerMarkerDataTypeInstanceId, {}, sizeof(ids[0]), &ids[0]},
        {kOxlenProfilerMarkerDataTypeInstanceId, {}, sizeof(ids[1]), &ids[1]},
    };
    profiler_emit(&s_SetGameObjectMarker, kOxlenProfilerMarkerEventTypeSingle, 2, values);
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.HasFlag(kTransferSkipHierarchy))
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaStrongReference | kMetaInternal);
    SetGameObjectInternal(m_GameObject);
}
} // namespace Oxlen

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(Oxlen::Component)
