#include "Runtime/Core/Callbacks/CallbackRegistry.h"

#include <utility>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
// Invoking an empty function would call through a null pointer.
bool RefuseEmpty(const CallbackRegistry::Callback& fn)
{
    if (fn)
        return false;
    ErrorString("CallbackRegistry: an empty function cannot be registered");
    return true;
}
} // namespace

CallbackRegistry::CallbackRegistry(const MemLabelId& label) : m_IdCounter(0), m_Callbacks(label) {}

CallbackRegistry::~CallbackRegistry()
{
    UnregisterAll();
}

core::string CallbackRegistry::Register(Callback fn)
{
    if (RefuseEmpty(fn))
        return core::string();
    Mutex::AutoLock lock(m_Mutex);
    core::string key = Format("MainCallbackRegistryID_%d", ++m_IdCounter);
    return Register(std::move(fn), std::move(key));
}

core::string CallbackRegistry::Register(Callback fn, core::string key)
{
    if (RefuseEmpty(fn))
        return core::string();
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Callbacks.insert(key, std::move(fn)).second)
        return core::string();
    return key;
}

bool CallbackRegistry::Unregister(core::string key)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Callbacks.erase(key) != 0;
}

void CallbackRegistry::UnregisterAll()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Callbacks.clear();
}

void CallbackRegistry::Invoke(void* argument)
{
    for (auto& entry : m_Callbacks)
        entry.second(argument);
}
