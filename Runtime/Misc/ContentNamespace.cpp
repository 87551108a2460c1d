#include "Runtime/Misc/ContentNamespace.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ContentNamespaceManager* s_Manager = nullptr;

RegisterRuntimeInitializeAndCleanup s_ContentNamespaceLifetime(&InitializeContentNamespaceManager,
                                                               &ShutdownContentNamespaceManager);
} // namespace

ContentNamespaceManager::ContentNamespaceManager() : m_Namespaces(kMemHashMap) {}

ContentNamespaceManager::~ContentNamespaceManager()
{
    for (auto& entry : m_Namespaces)
        OXLEN_DELETE(entry.second, kMemString);
}

uint64_t ContentNamespaceManager::GetOrCreate(const core::string& name)
{
    for (const auto& entry : m_Namespaces)
    {
        if (entry.second->name == name)
            return entry.first;
    }
    const uint64_t id = m_NextId++;
    m_Namespaces.insert(id, OXLEN_NEW(ContentNamespace, kMemString){id, name});
    return id;
}

void ContentNamespaceManager::RemoveNamespace(uint64_t id)
{
    auto found = m_Namespaces.find(id);
    if (found == m_Namespaces.end())
        return;
    OXLEN_DELETE(found->second, kMemString);
    m_Namespaces.erase(found);
}

core::string ContentNamespaceManager::GetNamespaceName(uint64_t id) const
{
    auto found = m_Namespaces.find(id);
    return found != m_Namespaces.end() ? found->second->name : core::string();
}

bool ContentNamespaceManager::IsNamespaceHandleValid(uint64_t id) const
{
    return m_Namespaces.find(id) != m_Namespaces.end();
}

dynamic_array<uint64_t> ContentNamespaceManager::GetAll() const
{
    dynamic_array<uint64_t> ids(kMemTempAlloc);
    for (const auto& entry : m_Namespaces)
        ids.push_back(entry.first);
    return ids;
}

void InitializeContentNamespaceManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager = OXLEN_NEW_AUTOLABEL(ContentNamespaceManager, kMemDefault, "Managers", "ContentNamespaceManager");
}

void ShutdownContentNamespaceManager(void*)
{
    OXLEN_DELETE(s_Manager, kMemDefault);
}

ContentNamespaceManager* GetContentNamespaceManager()
{
    return s_Manager;
}
