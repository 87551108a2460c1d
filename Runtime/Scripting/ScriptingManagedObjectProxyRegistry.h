#pragma once
// The registry of the typed proxies of managed objects: each proxy registers the functions that set
// it up once the managed classes are known and tear it down before they go. The common-class table
// runs them when it is filled and cleared. Main thread.
#include "Runtime/Utilities/DynamicArray.h"

class ScriptingManagedObjectProxyRegistry
{
public:
    typedef void (*ProxyFunction)();

    struct ProxyInfo
    {
        const char* name;
        ProxyFunction init;
        ProxyFunction cleanup;
    };

    ScriptingManagedObjectProxyRegistry();

    // Appended as given; nothing is checked for duplicates.
    void RegisterProxy(const char* name, ProxyFunction init, ProxyFunction cleanup);
    // Each calls the non-null functions in registration order, under the markers
    // "ManagedObjectProxy.Init" and "ManagedObjectProxy.Cleanup".
    void InitProxies() const;
    void CleanupProxies() const;

private:
    dynamic_array<ProxyInfo> m_Proxies;
};

// Made by the static initialisation (or on first use) and destroyed by its clean-up.
ScriptingManagedObjectProxyRegistry& GetScriptingManagedObjectProxyRegistry();
