#include "Runtime/Scripting/ScriptingManagedObjectProxyRegistry.h"

#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
profiling::Marker s_InitMarker(profiling::kProfilerCategoryLoading, "ManagedObjectProxy.Init",
                               profiling::Marker::kFlagNone);
profiling::Marker s_CleanupMarker(profiling::kProfilerCategoryLoading, "ManagedObjectProxy.Cleanup",
                                  profiling::Marker::kFlagNone);

RuntimeStatic<ScriptingManagedObjectProxyRegistry> s_Registry(kMemScriptingNativeRuntimeId);
} // namespace

ScriptingManagedObjectProxyRegistry::ScriptingManagedObjectProxyRegistry() : m_Proxies(kMemScriptingNativeRuntime)
{
    m_Proxies.reserve(128);
}

void ScriptingManagedObjectProxyRegistry::RegisterProxy(const char* name, ProxyFunction init, ProxyFunction cleanup)
{
    m_Proxies.push_back(ProxyInfo{name, init, cleanup});
}

void ScriptingManagedObjectProxyRegistry::InitProxies() const
{
    ProfilerMarkerScope sample(s_InitMarker);
    for (const ProxyInfo& proxy : m_Proxies)
    {
        if (proxy.init != nullptr)
            proxy.init();
    }
}

void ScriptingManagedObjectProxyRegistry::CleanupProxies() const
{
    ProfilerMarkerScope sample(s_CleanupMarker);
    for (const ProxyInfo& proxy : m_Proxies)
    {
        if (proxy.cleanup != nullptr)
            proxy.cleanup();
    }
}

ScriptingManagedObjectProxyRegistry& GetScriptingManagedObjectProxyRegistry()
{
    return *s_Registry;
}
