#pragma once
// The per-class cache of a script's managed class, shared by the scripts of that class. The
// scripting manager registers caches by their key under weak references; whoever owns the last
// strong reference of a cache tells the manager (ScriptingManager::NotifyScriptCacheRelease) when it
// goes.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScriptCache
{
public:
    explicit MonoScriptCache(ScriptingClassPtr klass) : m_Class(klass) {}

    ScriptingClassPtr GetClass() const { return m_Class; }
    // The bitwise complement of the class handle's value: never 0 for a real class, never a
    // pointer the collector could take for a reference.
    long GetRegistryKey() const { return static_cast<long>(~reinterpret_cast<uintptr_t>(m_Class)); }

private:
    ScriptingClassPtr m_Class;
};
