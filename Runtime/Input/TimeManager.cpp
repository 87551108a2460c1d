#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(TimeManager, 5);

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedDeltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleDeltaTime, "Maximum Particle Timestep");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}
