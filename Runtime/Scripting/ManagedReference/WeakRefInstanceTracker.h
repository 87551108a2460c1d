#pragma once
// WeakRefInstanceTracker: the liveness of the instances of a persistent managed-reference registry,
// one weak collector handle per reference id. Id -2 (the null reference) is never tracked and
// always alive. No lock: used by the one thread that uses its registry.
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class WeakRefInstanceTracker
{
public:
    WeakRefInstanceTracker();
    ~WeakRefInstanceTracker();
    WeakRefInstanceTracker(const WeakRefInstanceTracker&) = delete;
    WeakRefInstanceTracker& operator=(const WeakRefInstanceTracker&) = delete;

    // Watches the instance under the id, replacing what the id watched; a null instance forgets it.
    void Add(int64_t id, ScriptingObjectPtr instance);
    // True when an entry was removed.
    bool Remove(int64_t id);
    // False for unknown ids and for instances the collector has taken.
    bool CheckStillAlive(int64_t id) const;
    void Clear();

private:
    core::hash_map<int64_t, ScriptingGCHandle> m_Handles;
};
