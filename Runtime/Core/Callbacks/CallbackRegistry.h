#pragma once
// A keyed registry of callbacks that all receive one argument when the registry is invoked. Keys are
// given by the caller or generated ("MainCallbackRegistryID_1", "MainCallbackRegistryID_2", ...).
//
// Registration and removal take the registry's mutex; Invoke takes none, so it must not run while
// another thread changes the registry, and a callback must not change the registry it is called from.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Function.h"
#include "Runtime/Threads/Mutex.h"

class CallbackRegistry
{
public:
    typedef core::function<void(void*)> Callback;

    // The keys and functions are stored under `label`.
    explicit CallbackRegistry(const MemLabelId& label);
    virtual ~CallbackRegistry();
    CallbackRegistry(const CallbackRegistry&) = delete;
    CallbackRegistry& operator=(const CallbackRegistry&) = delete;

    // Stores the function under a new generated key and returns the key. An empty string means
    // nothing was stored: the function was empty or the generated key was already taken.
    core::string Register(Callback fn);
    // Stores the function under `key` and returns `key`; an empty string when the key is present
    // (the stored function stays) or the function is empty.
    core::string Register(Callback fn, core::string key);
    // True when the key was present; its function is destroyed.
    bool Unregister(core::string key);
    void UnregisterAll();

    // Calls every stored function with the argument, in the map's iteration order.
    void Invoke(void* argument);

private:
    Mutex m_Mutex;
    int m_IdCounter;
    core::hash_map<core::string, Callback> m_Callbacks;
};
