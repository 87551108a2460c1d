#include "Runtime/Misc/PlayerMemoryUsage.h"

#include <atomic>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"

namespace
{
constexpr uint32_t kMemoryUsageChanged = 1u << 31;
constexpr uint32_t kMemoryUsageLevel = ~kMemoryUsageChanged;

// Bits 0 to 30: the level; bit 31: changed since the last delivery.
std::atomic<uint32_t> s_MemoryUsage{0};
} // namespace

void UpdateMemoryUsage(MemoryUsage level, bool force)
{
    const uint32_t changed = (uint32_t(level) & kMemoryUsageLevel) | kMemoryUsageChanged;
    if (force)
    {
        s_MemoryUsage.store(changed);
        return;
    }
    uint32_t current = s_MemoryUsage.load();
    while ((current & kMemoryUsageLevel) != (changed & kMemoryUsageLevel))
    {
        if (s_MemoryUsage.compare_exchange_weak(current, changed))
            return;
    }
}

void NotifyPlayerMemoryUsageIfChanged()
{
    uint32_t previous = s_MemoryUsage.load();
    while (!s_MemoryUsage.compare_exchange_weak(previous, previous & kMemoryUsageLevel))
    {
    }
    if ((previous & kMemoryUsageChanged) == 0)
        return;
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerLowMemory>::Invoke("playerLowMemory.Invoke");
    if (GetMonoManagerPtr() != nullptr)
        Scripting::OxlenEngine::ApplicationProxy::CallLowMemory(int(previous & kMemoryUsageLevel), nullptr);
}

MemoryUsage GetMemoryUsage()
{
    return MemoryUsage(s_MemoryUsage.load() & kMemoryUsageLevel);
}
