#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/Assert.h"

namespace
{
constexpr const char* kSlotClassNames[] = {
#define OXLEN_MANAGER_SLOT(slot, className, kind) #className,
#include "Runtime/BaseClasses/ManagerContextSlots.def"
#undef OXLEN_MANAGER_SLOT
};
static_assert(sizeof(kSlotClassNames) / sizeof(kSlotClassNames[0]) == ManagerContext::kManagerCount);

constinit ManagerContext s_ManagerContext = {};

bool IsSlot(int slot)
{
    return uint32_t(slot) < uint32_t(ManagerContext::kManagerCount);
}
} // namespace

const char* ManagerContext::GetSlotClassName(int slot)
{
    return IsSlot(slot) ? kSlotClassNames[slot] : nullptr;
}

void ManagerContext::InitializeClasses()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        m_Managers[slot] = nullptr;
        m_ManagerClasses[slot] = Oxlen::Type::FindTypeByName(kSlotClassNames[slot], Oxlen::kCaseSensitive);
    }
}

void ManagerContextInitializeClasses()
{
    s_ManagerContext.InitializeClasses();
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

Object* GetManagerPtrFromContext(int slot)
{
    return IsSlot(slot) ? s_ManagerContext.m_Managers[slot] : nullptr;
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    AssertMsg(IsSlot(slot), "Manager context slot out of range");
    if (IsSlot(slot))
        s_ManagerContext.m_Managers[slot] = manager;
}
