#pragma once
// The manager context: the engine's singleton managers by fixed slot, each slot bound at start-up
// to the class registered under the slot's class name (ManagerContextSlots.def). Every manager
// accessor of the engine is one slot read. Main thread.
class Object;
namespace Oxlen
{
class Type;
}

struct ManagerContext
{
    enum ManagerKind
    {
        kGlobalManager,
        kSceneManager,
    };

    enum Slot
    {
#define OXLEN_MANAGER_SLOT(slot, className, kind) k##className = slot,
#include "Runtime/BaseClasses/ManagerContextSlots.def"
#undef OXLEN_MANAGER_SLOT
        kManagerCount
    };

    // The project-wide managers take the first slots.
    static constexpr int kGlobalManagerCount = 0
#define OXLEN_MANAGER_SLOT(slot, className, kind) +(kind == kGlobalManager ? 1 : 0)
#include "Runtime/BaseClasses/ManagerContextSlots.def"
#undef OXLEN_MANAGER_SLOT
        ;

    // The class name a slot is bound to; null outside the slots.
    static const char* GetSlotClassName(int slot);

    // Clears every slot, then binds each slot to its class; a class the build lacks leaves the
    // slot's class null.
    void InitializeClasses();

    // Null until loaded.
    Object* m_Managers[kManagerCount];
    // Null for a class the build does not register.
    const Oxlen::Type* m_ManagerClasses[kManagerCount];
};

void ManagerContextInitializeClasses();
ManagerContext& GetManagerContext();

// Slots outside the context hold nothing: reads give null and writes are refused with an
// assertion.
Object* GetManagerPtrFromContext(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
inline Object* GetManagerFromContext(int slot)
{
    return GetManagerPtrFromContext(slot);
}
inline Object* GetGameManagerIfExists(int slot)
{
    return GetManagerPtrFromContext(slot);
}
inline bool IsManagerContextAvailable(int slot)
{
    return GetManagerPtrFromContext(slot) != nullptr;
}
