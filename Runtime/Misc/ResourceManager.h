#pragma once
// ResourceManager: the project-wide manager (context slot 12) that holds the build's resources
// table: every asset placed under a resources folder, by its lower-case path relative to that
// folder ("/" separators, several assets per path allowed), and per asset the objects it depends
// on. It answers the resources internal calls (ResourceServices.h) while it is awake. Main thread.
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/Resources/ResourceServices.h"
#include "Runtime/Utilities/DynamicArray.h"

class ResourceManager : public GlobalGameManager, public IResourceManager
{
    OXLEN_DECLARE_OBJECT(ResourceManager, GlobalGameManager)
    // "m_Container" (map of string to PPtr<Object>), then "m_DependentAssets" (vector of
    // "ResourceManager_Dependency"), aligned to 4.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<core::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    struct Dependency
    {
        PPtr<Object> m_Object;
        dynamic_array<PPtr<Object>> m_Dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Range GetAll() const { return {m_Container.begin(), m_Container.end()}; }
    // The pairs stored under the path after ASCII lower-casing, in stored order.
    Range GetPathRange(const core::string& path) const;
    // The id and, recursively, every id it depends on.
    void FindDependencies(int32_t instanceID, core::hash_set<int32_t>& out) const;
    void AddResource(const core::string& path, PPtr<Object> object);
    // Replaces the dependency rows; they are kept sorted by object id.
    void SetDependencies(dynamic_array<Dependency> dependencies);

    // The resources internal calls' questions.
    void GetPathRange(const core::string& path, dynamic_array<ResourceEntry>& entries) override;
    void GetAll(dynamic_array<ResourceEntry>& entries) override;
    bool IsObjectAvailable(int32_t instanceID) override;
    // Reads what the object depends on that is not loaded yet, the scripts first.
    void PreloadDependencies(int32_t instanceID) override;

protected:
    ~ResourceManager() override;

private:
    void SortDependencies();
    const Dependency* FindDependencyRow(int32_t instanceID) const;
    void PreloadWalk(int32_t instanceID, bool scriptsOnly, core::hash_set<int32_t>& visited) const;

    Container m_Container;
    dynamic_array<Dependency> m_DependentAssets;
};

// Slot 12; null before the managers are loaded.
ResourceManager* GetResourceManagerPtr();
