#pragma once
// ManagedReferencesRegistry: the two-way map between the reference ids of one host object's managed
// references and the managed instances they name. It outlives single transfers, so that an instance
// keeps its id from one save to the next and data read again reuses the instance in memory. A host's
// registry tracks liveness through weak handles (a collected instance is never handed out again);
// a registry of a single transfer tracks nothing. The map does not keep its instances alive. No
// lock: one thread at a time.
#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/RefIdGenerator.h"
#include "Runtime/Utilities/DynamicArray.h"

class WeakRefInstanceTracker;

// What TrackInstance does when the id names a different instance already.
enum TrackInstanceConflictBehavior
{
    kTrackReplaceOnConflict = 0,
    kTrackKeepOnConflict = 1,
    kTrackKeepAndLogOnConflict = 2,
    // The caller guarantees a fresh id: no lookup.
    kTrackFreshId = 3,
};

class ManagedReferencesRegistry
{
public:
    // No id: what a lookup that finds nothing returns.
    static constexpr int64_t kNoRefId = -1;
    // The null reference.
    static constexpr int64_t kNullRefId = -2;
    static constexpr uint32_t kFirstSequentialRefId = 1000;

    explicit ManagedReferencesRegistry(bool noTracking);
    ~ManagedReferencesRegistry();
    ManagedReferencesRegistry(const ManagedReferencesRegistry&) = delete;
    ManagedReferencesRegistry& operator=(const ManagedReferencesRegistry&) = delete;

    // -2 for a null reference, else a generated id not in use.
    int64_t GenerateRefId(bool isNullReference);
    // False when the id names another instance and the behaviour keeps it.
    bool TrackInstance(int64_t id, ScriptingObjectPtr instance, TrackInstanceConflictBehavior behavior);
    int64_t TrackInstanceWithNewId(ScriptingObjectPtr instance);
    // The id of the instance; -2 for null when the null reference is registered; else -1.
    int64_t LookupIDByInstance(ScriptingObjectPtr instance) const;
    // The live instance of the id; a collected one is forgotten and null returned.
    ScriptingObjectPtr LookupInstanceByIDForReuse(int64_t id);
    // Forgets an id the data no longer references. Always true.
    bool HandleUnreferencedInstance(int64_t id);
    void Clear();
    void ReleaseInstanceLookupCache();
    // The ids of live instances, ascending (temporary memory).
    dynamic_array<int64_t> GetAllInstanceIDs() const;

    // "assembly namespace.class", leaving out the empty parts and their separators.
    static core::string FQN(const core::string& assemblyName, const core::string& nameSpace,
                            const core::string& className);

    // A transfer that asks for sequential ids resets it.
    RefIdGenerator& GetGenerator() { return m_Generator; }

private:
    typedef std::map<int64_t, ScriptingObjectPtr, std::less<int64_t>,
                     stl_allocator<std::pair<const int64_t, ScriptingObjectPtr>, kMemSerializationId>>
        InstanceMap;
    typedef core::hash_map<NatrunObject*, int64_t> InstanceLookupCache;

    void BuildInstanceLookupCache() const;

    RefIdGenerator m_Generator;
    InstanceMap m_Instances;
    WeakRefInstanceTracker* m_Tracker;
    mutable InstanceLookupCache* m_InstanceLookupCache;
};
