#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(GameManager, 9);

void GameManager::MainThreadCleanup()
{
    Super::MainThreadCleanup();
    ManagerContext& context = GetManagerContext();
    for (Object*& manager : context.m_Managers)
    {
        if (manager == this)
            manager = nullptr;
    }
}

const char* GameManager::GetClassNameOfCachedType() const
{
    // A manager that was never registered has no cached index yet.
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    const uint32_t index = GetRuntimeTypeIndex();
    return index < uint32_t(types.count) ? types.types[index]->className : GetType()->GetName();
}
