#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"

#include <atomic>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PluginInterface/OxlenGraphics.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Enough for the engine's own interfaces and every plug-in's; fixed so that looking up allocates
// nothing and works before the memory manager and after its shutdown.
constexpr int kMaxInterfaces = 64;

struct InterfaceEntry
{
    OxlenInterfaceGUID guid;
    IOxlenInterface* pointer;
};

Mutex s_InterfacesMutex;
InterfaceEntry s_Interfaces[kMaxInterfaces];
int s_InterfaceCount = 0;
std::atomic<int> s_CurrentRenderer{4};

int32_t GraphicsGetRenderer()
{
    return GetCurrentPluginRenderer();
}

void GraphicsRegisterDeviceEventCallback(IOxlenGraphicsDeviceEventCallback callback)
{
    if (callback != nullptr)
        GlobalCallbacks::Get().pluginGraphicsDeviceEvent.Register(callback);
}

void GraphicsUnregisterDeviceEventCallback(IOxlenGraphicsDeviceEventCallback callback)
{
    if (callback != nullptr)
        GlobalCallbacks::Get().pluginGraphicsDeviceEvent.Unregister(callback);
}

IOxlenGraphics s_Graphics = [] {
    IOxlenGraphics graphics{};
    graphics.GetRenderer = &GraphicsGetRenderer;
    graphics.RegisterDeviceEventCallback = &GraphicsRegisterDeviceEventCallback;
    graphics.UnregisterDeviceEventCallback = &GraphicsUnregisterDeviceEventCallback;
    return graphics;
}();

// The engine's interfaces are found without being registered: they exist as long as the library.
IOxlenInterface* FindEngineInterface(const OxlenInterfaceGUID& guid)
{
    if (guid == kOxlenGraphicsGUID)
        return &s_Graphics;
    return nullptr;
}

IOxlenInterface* GetInterface(OxlenInterfaceGUID guid)
{
    Mutex::AutoLock lock(s_InterfacesMutex);
    for (int i = 0; i < s_InterfaceCount; ++i)
    {
        if (s_Interfaces[i].guid == guid)
            return s_Interfaces[i].pointer;
    }
    return FindEngineInterface(guid);
}

void RegisterInterface(OxlenInterfaceGUID guid, IOxlenInterface* pointer)
{
    Mutex::AutoLock lock(s_InterfacesMutex);
    for (int i = 0; i < s_InterfaceCount; ++i)
    {
        if (!(s_Interfaces[i].guid == guid))
            continue;
        if (pointer != nullptr)
            s_Interfaces[i].pointer = pointer;
        else
            s_Interfaces[i] = s_Interfaces[--s_InterfaceCount];
        return;
    }
    if (pointer == nullptr)
        return;
    if (s_InterfaceCount == kMaxInterfaces)
    {
        ErrorStringMsg("Plugins: Couldn't register interface %016llx%016llx: at most %d interfaces",
                       static_cast<unsigned long long>(guid.high), static_cast<unsigned long long>(guid.low),
                       kMaxInterfaces);
        return;
    }
    s_Interfaces[s_InterfaceCount++] = InterfaceEntry{guid, pointer};
}

IOxlenInterface* GetInterfaceSplit(uint64_t high, uint64_t low)
{
    return GetInterface(OxlenInterfaceGUID{high, low});
}

void RegisterInterfaceSplit(uint64_t high, uint64_t low, IOxlenInterface* pointer)
{
    RegisterInterface(OxlenInterfaceGUID{high, low}, pointer);
}

IOxlenInterfaces s_Registry = {&GetInterface, &RegisterInterface, &GetInterfaceSplit, &RegisterInterfaceSplit};
} // namespace

IOxlenInterfaces* GetOxlenInterfaces()
{
    return &s_Registry;
}

int GetCurrentPluginRenderer()
{
    return s_CurrentRenderer.load(std::memory_order_relaxed);
}

void SetCurrentPluginRenderer(int renderer)
{
    s_CurrentRenderer.store(renderer, std::memory_order_relaxed);
}
