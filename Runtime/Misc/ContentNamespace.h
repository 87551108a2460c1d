#pragma once
// The registry of content namespaces: named groups that content files and script-mounted archives
// are tagged with, so that independent sets of loaded content stay apart. One 64-bit id per name,
// handed out from 1 upwards and never reused; 0 is never valid. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ContentNamespace
{
    uint64_t id;
    core::string name;
};

class ContentNamespaceManager
{
public:
    ContentNamespaceManager();
    ~ContentNamespaceManager();
    ContentNamespaceManager(const ContentNamespaceManager&) = delete;
    ContentNamespaceManager& operator=(const ContentNamespaceManager&) = delete;

    // The id of the namespace of exactly that name, made when there is none.
    uint64_t GetOrCreate(const core::string& name);
    // An id that is not registered changes nothing.
    void RemoveNamespace(uint64_t id);
    // Empty for an id that is not registered.
    core::string GetNamespaceName(uint64_t id) const;
    bool IsNamespaceHandleValid(uint64_t id) const;
    dynamic_array<uint64_t> GetAll() const;

private:
    core::hash_map<uint64_t, ContentNamespace*> m_Namespaces;
    uint64_t m_NextId = 1;
};

// The engine's registry exists between these two (a start-up record runs them).
void InitializeContentNamespaceManager(void* = nullptr);
void ShutdownContentNamespaceManager(void* = nullptr);
// Null outside that span.
ContentNamespaceManager* GetContentNamespaceManager();
