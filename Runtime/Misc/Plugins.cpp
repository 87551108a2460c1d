#include "Runtime/Misc/Plugins.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "External/platkit/Platkit_DynamicLibrary.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeStatic.h"

using namespace OxlenClassic;

namespace
{
struct OxlenPluginRegistry
{
    struct Plugin
    {
        void* library;
        OxlenPluginFunctions functions;
    };

    // Entries are never removed: a plug-in's code stays loaded for the life of the engine.
    dynamic_array<Plugin> plugins{kMemDynamicArray};
};

RuntimeStatic<OxlenPluginRegistry> s_Registry(kMemManagerId);
Mutex s_RegistryMutex;

// The device's custom markers reach the plug-ins from load time on: the device cannot call up
// into the registry itself.
const bool s_CustomMarkersInstalled = (SetGfxCustomMarkerFunction(&PluginsRenderMarker), true);

constexpr const char* kCouldNotOpen = "Plugins: Couldn't open %s, error: %s";

// Lets a thread that is not the device's use it for one plug-in call.
class PluginDeviceOwnership
{
public:
    explicit PluginDeviceOwnership(GfxDevice* device) : m_Device(IsRealGfxDeviceThread() ? nullptr : device)
    {
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    ~PluginDeviceOwnership()
    {
        if (m_Device != nullptr)
            m_Device->ReleaseThreadOwnership();
    }
    PluginDeviceOwnership(const PluginDeviceOwnership&) = delete;
    PluginDeviceOwnership& operator=(const PluginDeviceOwnership&) = delete;

private:
    GfxDevice* m_Device;
};

// The entry at `index` while the registry holds one; copied out, because a plug-in called outside
// the lookup may register another and grow the array.
bool PluginAt(size_t index, OxlenPluginRegistry::Plugin& plugin)
{
    Mutex::AutoLock lock(s_RegistryMutex);
    if (index >= s_Registry->plugins.size())
        return false;
    plugin = s_Registry->plugins[index];
    return true;
}

// Whether the resolved path lies inside the application's folder, itself resolved.
bool IsInsideApplicationFolder(const char* resolvedPath)
{
    char folder[PATH_MAX];
    if (OxlenDataBundleDir()[0] == 0 || realpath(OxlenDataBundleDir(), folder) == nullptr)
        return false;
    const size_t length = strlen(folder);
    return strncmp(resolvedPath, folder, length) == 0 && resolvedPath[length] == '/';
}
} // namespace

void RegisterPlugin(void* library, const OxlenPluginFunctions& functions)
{
    {
        Mutex::AutoLock lock(s_RegistryMutex);
        s_Registry->plugins.push_back(OxlenPluginRegistry::Plugin{library, functions});
    }
    GfxDevice* device = GetGfxDevicePtr();
    if (functions.pluginLoad != nullptr)
    {
        PluginDeviceOwnership ownership(device);
        functions.pluginLoad(GetOxlenInterfaces());
    }
    // A plug-in that arrives after the device still hears of its initialisation.
    if (device != nullptr && functions.deviceEvent != nullptr)
    {
        PluginDeviceOwnership ownership(device);
        functions.deviceEvent(device->GetNativeGfxDevice(), device->GetRenderer(), kOxlenGfxDeviceEventInitialize);
    }
    if (functions.renderingExtEvent != nullptr || functions.renderingExtQuery != nullptr)
        OxlenRenderingExtRegisterPlugin(library, functions.renderingExtEvent, functions.renderingExtQuery);
    if (functions.shaderCompilerExtEvent != nullptr)
        OxlenShaderExtRegisterPlugin(library, functions.shaderCompilerExtEvent);
}

void PluginsSetGraphicsDevice(void* nativeDevice, int renderer, OxlenGfxDeviceEventType event)
{
    if (event == kOxlenGfxDeviceEventInitialize)
        SetCurrentPluginRenderer(renderer);
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::pluginGraphicsDeviceEvent> sample(
            "pluginGraphicsDeviceEvent.Invoke");
        GlobalCallbacks::Get().pluginGraphicsDeviceEvent.Invoke(event);
    }
    Mutex::AutoLock lock(s_RegistryMutex);
    OxlenPluginRegistry::Plugin plugin;
    for (size_t i = 0; PluginAt(i, plugin); ++i)
    {
        if (plugin.functions.deviceEvent != nullptr)
            plugin.functions.deviceEvent(nativeDevice, renderer, event);
    }
}

void PluginsRenderMarker(int eventId)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    Mutex::AutoLock lock(s_RegistryMutex);
    OxlenPluginRegistry::Plugin plugin;
    for (size_t i = 0; PluginAt(i, plugin); ++i)
    {
        if (plugin.functions.renderMarker == nullptr)
            continue;
        device.BeforePluginRender();
        plugin.functions.renderMarker(eventId);
        device.AfterPluginRender();
    }
}

int PluginsGetCount()
{
    Mutex::AutoLock lock(s_RegistryMutex);
    return static_cast<int>(s_Registry->plugins.size());
}

int GetAudioEffectDefinitions(int index, OxlenAudioEffectDefinition*** definitions)
{
    OxlenPluginRegistry::Plugin plugin;
    if (index < 0 || !PluginAt(size_t(index), plugin) || plugin.functions.getAudioEffectDefinitions == nullptr)
        return 0;
    // Called outside the lock: the audio engine asks from its own start-up.
    return plugin.functions.getAudioEffectDefinitions(definitions);
}

void* LoadPluginExecutable(const char* path, bool reportErrors)
{
    if (path == nullptr || path[0] == 0)
    {
        if (reportErrors)
            WarningStringMsg(kCouldNotOpen, "", "no path given");
        return nullptr;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr)
    {
        if (reportErrors)
            WarningStringMsg(kCouldNotOpen, path, strerror(errno));
        return nullptr;
    }
    if (!IsInsideApplicationFolder(resolved))
    {
        WarningStringMsg(kCouldNotOpen, path, "libraries are opened only from inside the application's folder");
        return nullptr;
    }
    Platkit_ErrorState error{};
    const Platkit_DynamicLibrary_Handle library = Platkit_DynamicLibrary_OpenUtf8Immediate(resolved, &error);
    if (error.code != Platkit_ErrorCode::Success)
    {
        if (reportErrors)
        {
            char text[1024];
            Platkit_ErrorState_Explain(&error, text, sizeof(text), Platkit_ErrorState_ExplainVerbosity::ErrorType);
            WarningStringMsg(kCouldNotOpen, path, text);
        }
        return nullptr;
    }
    return reinterpret_cast<void*>(library);
}

void* LoadPluginFunction(void* library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    Platkit_ErrorState error{};
    return Platkit_DynamicLibrary_GetFunction(reinterpret_cast<Platkit_DynamicLibrary_Handle>(library), name, &error);
}

void UnloadPluginExecutable(void* library)
{
    if (library != nullptr)
        Platkit_DynamicLibrary_Close(reinterpret_cast<Platkit_DynamicLibrary_Handle>(library));
}
