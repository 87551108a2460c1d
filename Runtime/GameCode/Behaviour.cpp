#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(Behaviour, 8);

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::MainThreadCleanup()
{
    UpdateEnabledState(false);
    Super::MainThreadCleanup();
}

void Behaviour::Deactivate(DeactivateOperation)
{
    UpdateEnabledState(false);
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool registered = active && m_Enabled != 0;
    if (registered == IsAddedToManager())
        return;
    m_RegisteredWithManagers = registered;
    if (registered)
        AddToManager();
    else
        RemoveFromManager();
}

bool Behaviour::IsGameObjectActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaByteIsBoolean | kMetaInternal);
    transfer.Align();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
