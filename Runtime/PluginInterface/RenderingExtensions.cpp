#include "Runtime/PluginInterface/RenderingExtensions.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Fixed: registrations never end, and a device may ask from its own thread.
constexpr int kMaxExtensionPlugins = 32;

struct RenderingExtension
{
    OxlenRenderingExtEventCallback event;
    OxlenRenderingExtQueryCallback query;
};

Mutex s_ExtensionsMutex;
RenderingExtension s_Rendering[kMaxExtensionPlugins];
int s_RenderingCount = 0;
OxlenShaderCompilerExtEventCallback s_Shader[kMaxExtensionPlugins];
int s_ShaderCount = 0;

bool HasRoom(int count)
{
    if (count < kMaxExtensionPlugins)
        return true;
    ErrorStringMsg("Plugins: Couldn't register an extension plug-in: at most %d", kMaxExtensionPlugins);
    return false;
}
} // namespace

void OxlenRenderingExtRegisterPlugin(void*, OxlenRenderingExtEventCallback eventCallback,
                                     OxlenRenderingExtQueryCallback queryCallback)
{
    Mutex::AutoLock lock(s_ExtensionsMutex);
    if ((eventCallback != nullptr || queryCallback != nullptr) && HasRoom(s_RenderingCount))
        s_Rendering[s_RenderingCount++] = RenderingExtension{eventCallback, queryCallback};
}

void OxlenShaderExtRegisterPlugin(void*, OxlenShaderCompilerExtEventCallback callback)
{
    Mutex::AutoLock lock(s_ExtensionsMutex);
    if (callback != nullptr && HasRoom(s_ShaderCount))
        s_Shader[s_ShaderCount++] = callback;
}

void OxlenRenderingExtSendEvent(OxlenRenderingExtEventType event, void* data)
{
    Mutex::AutoLock lock(s_ExtensionsMutex);
    for (int i = 0; i < s_RenderingCount; ++i)
    {
        if (s_Rendering[i].event != nullptr)
            s_Rendering[i].event(event, data);
    }
}

bool OxlenRenderingExtQuery(OxlenRenderingExtQueryType query)
{
    Mutex::AutoLock lock(s_ExtensionsMutex);
    for (int i = 0; i < s_RenderingCount; ++i)
    {
        if (s_Rendering[i].query != nullptr && s_Rendering[i].query(query))
            return true;
    }
    return false;
}

void OxlenShaderExtSendEvent(OxlenShaderCompilerExtEventType event, void* data)
{
    Mutex::AutoLock lock(s_ExtensionsMutex);
    for (int i = 0; i < s_ShaderCount; ++i)
        s_Shader[i](event, data);
}
