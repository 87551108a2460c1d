#pragma once
// TransformChangeDispatch tells the engine's systems which transforms changed since they last
// asked. A system registers once and gets a handle: its bit in the two 64-bit masks every slot
// carries, systemInterested (the systems that want to hear about the transform) and systemChanged
// (the systems for which it changed). Writers set changed bits, limited to the interested ones,
// OR them into the hierarchy's combinedSystemChanged and queue the hierarchy here; readers collect
// and clear their bits in jobs that scan the queued hierarchies in blocks of 8192 slots.
//
// One global instance, created by static initialisation. Registration, interests, queueing and
// scheduling run on the main thread; the scans run on job workers, and every hierarchy a query
// touches carries the query's fence until it completed.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace Oxlen
{
class Type;
}
namespace profiling
{
struct Marker;
}
class GetAndClearChangedBatchGroup;
class TransformPermanentInterests;
struct TransformChangeScanPlan;

// A change system's index, 0 to 63; -1 when not registered.
typedef int32_t TransformChangeSystemHandle;

// A changed transform and the requested systems it changed for.
struct TransformChange
{
    TransformAccess transform;
    uint64_t changedSystems;
};

// The default marker of every query.
extern profiling::Marker gTransformChangeSystem;

namespace TransformInternal
{
// The systems interested in local position, rotation and scale, then in world position, rotation
// and scale, for the transform setters. Published with release stores.
extern std::atomic<uint64_t> g_ChangeMaskCache[6];
} // namespace TransformInternal

class TransformChangeDispatch
{
public:
    enum InterestType : uint32_t
    {
        kInterestGlobalT = 1 << 0,
        kInterestGlobalR = 1 << 1,
        kInterestGlobalS = 1 << 2,
        kInterestRendererDirty = 1 << 3,
        kInterestParent = 1 << 4,
        kInterestSiblingOrder = 1 << 5,
        kInterestAnimation = 1 << 6,
        kInterestLocalT = 1 << 7,
        kInterestLocalR = 1 << 8,
        kInterestLocalS = 1 << 9,
        kInterestLightDirty = 1 << 10,

        kInterestGlobalTRS = kInterestGlobalT | kInterestGlobalR | kInterestGlobalS,
    };
    static constexpr int kInterestBitCount = 11;
    static constexpr int kMaxSystems = 64;

    // Called from job workers with batches of at most 1024 changes.
    typedef void ChangesCallback(void* userData, const TransformChange* changes, uint32_t count);
    typedef void IndexedChangesCallback(void* userData, uint32_t jobIndex, const TransformChange* changes,
                                        uint32_t count);
    // Called once after every batch of a query was handed over, or at once when nothing changed.
    typedef void FinalizeCallback(void* userData);

    static TransformChangeDispatch* gTransformChangeDispatch;
    static void InitializeClass(void* userData);
    static void CleanupClass(void* userData);

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The lowest free handle, or -1 with a logged error when all 64 are in use.
    TransformChangeSystemHandle RegisterSystem(const char* name, InterestType interest);
    // Registers, then makes the system permanently interested in the transforms of objects of
    // `type` and of its non-abstract derived classes; the transforms of such objects that exist
    // already (with storage) receive the interest at once.
    TransformChangeSystemHandle RegisterPermanentInterestSystem(const char* name, const Oxlen::Type* type,
                                                                InterestType interest);
    // Frees the handle and sets it to -1; a handle of no registered system is left alone. The
    // transforms' masks keep the bit: a later system of the same handle must set its own interests.
    void UnregisterSystem(TransformChangeSystemHandle& handle);
    // "(unknown <index>)" before the first registration, then the name, then "(old <name>)".
    const core::string& GetSystemName(TransformChangeSystemHandle handle) const;

    // The systems registered with any of the interest bits.
    uint64_t GetChangeMaskForInterest(InterestType interest) const;
    // Completes the fences of the queued hierarchies, then republishes the setters' mask cache.
    void RecalculateChangeMaskCache();

    uint64_t GetPermanentInterestSystems() const { return m_PermanentInterestSystems; }
    // The bit of the system behind the script-visible has-changed flag of transforms, whose changes
    // are read per transform and need no queue entry of their own. 0 until the component sets it.
    uint64_t GetHasChangedSystemMask() const { return m_HasChangedSystem; }
    void SetHasChangedSystemMask(uint64_t systems) { m_HasChangedSystem = systems; }

    // True sets the interest (and the hierarchy's combined interest); false clears the interest and
    // the transform's pending change for the system. Invalid handles are ignored.
    void SetSystemInterested(TransformAccess access, TransformChangeSystemHandle handle, bool interested);
    bool GetSystemInterested(TransformAccessReadOnly access, TransformChangeSystemHandle handle) const;
    // ORs the permanent interests of `type` into the transform's interests; changes stay as they are.
    void AddPermanentInterests(TransformAccess access, const Oxlen::Type* type);
    // Recomputes the transform's permanent interests from its class and its game object's
    // components, keeping its other interests; changes of systems no longer interested are dropped.
    void RecalculatePermanentInterests(TransformAccess access);
    // Recomputes when `type` has permanent interests (a component of it was removed).
    void RemovePermanentInterests(TransformAccess access, const Oxlen::Type* type);
    // Whether the transform holds exactly the permanent interests its class and components give it.
    bool ValidateInterests(TransformAccessReadOnly access) const;

    // Queues the hierarchy with its combined changes, unless they are only the has-changed flag's.
    void QueueTransformChangeIfHasChanged(TransformHierarchy& hierarchy);
    void QueueTransformChangeIfHasChanged(TransformAccess access)
    {
        QueueTransformChangeIfHasChanged(*access.hierarchy);
    }
    // A job that may write any transform of the hierarchy was scheduled: its fence becomes the
    // hierarchy's, and every system interested in the hierarchy may now have changes there.
    void DidScheduleTransformJob(const JobFence& fence, TransformHierarchy& hierarchy);
    void DidScheduleTransformJob(const JobFence& fence, TransformHierarchy* const* hierarchies, uint32_t count);
    // Leaves the queue; called when the hierarchy is destroyed.
    void RemoveTransformHierarchy(TransformHierarchy& hierarchy);
    // A queued hierarchy's entry reports its current transform count.
    void UpdateTransformCount(TransformHierarchy& hierarchy);

    // A cheap early-out: false means none of the systems can have changes.
    bool MightChangesExist(uint64_t systems) const;
    // The transforms the queued hierarchies with possible changes for the systems hold.
    size_t CalcReserveCount(uint64_t systems) const;
    // Complete the fences of the queued hierarchies; nothing else changes.
    void AssertUnnecessaryTransformHierarchies();
    void AssertConsistentCombinedSystemChanged();

    // The transforms changed for the system, cleared for it; waits for the scan. An invalid
    // handle gives none.
    uint32_t GetAndClearChangedTransforms(TransformChangeSystemHandle handle,
                                          dynamic_array<TransformAccessReadOnly>& out,
                                          profiling::Marker* marker = &gTransformChangeSystem);
    // The same for several systems, each record with the requested systems it changed for.
    uint32_t GetAndClearChangedTransformsForMultipleSystems(uint64_t systems, dynamic_array<TransformChange>& out,
                                                            profiling::Marker* marker = &gTransformChangeSystem);
    // Clears the systems' changes everywhere in jobs; does not wait.
    void ClearChangedForMultipleSystems(uint64_t systems, profiling::Marker* marker = &gTransformChangeSystem);

    // Hands the changes to `callback` in batches from parallel jobs, clearing them; `out` is the fence
    // of the work. With nothing to scan, `out` is cleared and `finalize` runs at once.
    void ScheduleGetAndClearChangedAsBatchedJobs_Internal(JobFence& out, uint64_t systems, ChangesCallback* callback,
                                                          FinalizeCallback* finalize, void* userData,
                                                          profiling::Marker* marker, const char* sampleName);
    void GetAndClearChangedAsBatchedJobs_Internal(uint64_t systems, ChangesCallback* callback, void* userData,
                                                  profiling::Marker* marker, const char* sampleName);
    // The same with the job's index passed on, in at most jobLimit jobs (at least one).
    void ScheduleGetAndClearChangedAsIndexedBatchedJobs_Internal(JobFence& out, uint64_t systems,
                                                                 IndexedChangesCallback* callback, uint32_t jobLimit,
                                                                 FinalizeCallback* finalize, void* userData,
                                                                 profiling::Marker* marker, const char* sampleName);
    void GetAndClearChangedAsIndexedBatchedJobs_Internal(uint64_t systems, IndexedChangesCallback* callback,
                                                         uint32_t jobLimit, void* userData, profiling::Marker* marker,
                                                         const char* sampleName);
    // Every batch of the group sees the same changes; they are cleared once all batches are done.
    void ScheduleGetAndClearChangedBatchGroup(GetAndClearChangedBatchGroup& group);

private:
    struct TransformHierarchyInfo
    {
        TransformHierarchy* hierarchy;
        uint64_t changedSystems; // the systems that may have changes in the hierarchy
        uint32_t capacity;       // the scan range
        uint32_t transformCount; // the root's subtree count, to size the output
        JobFence fence;          // the last job known to write the hierarchy's change masks
    };

    bool IsRegistered(TransformChangeSystemHandle handle) const;
    void SyncQueuedHierarchyFences();
    TransformHierarchyInfo& QueueHierarchy(TransformHierarchy& hierarchy, uint64_t changedSystems);
    void RemoveQueueEntry(size_t position);

    // Gathers the scan blocks of the queued hierarchies whose changes meet the systems and the
    // fences the scan must wait for.
    void PrepareScheduling(TransformChangeScanPlan& plan, uint64_t systems);
    // After a query was scheduled: the touched hierarchies carry its fence and lose the systems.
    void SetHierarchyFencesAndClearConservativeCombinedSystemChanged(const JobFence& fence, uint64_t systems);
    template <typename Record>
    uint32_t GetAndClearChanged(uint64_t systems, dynamic_array<Record>& out, profiling::Marker* marker);
    void ScheduleBatchedJobs(JobFence& out, uint64_t systems, ChangesCallback* callback,
                             IndexedChangesCallback* indexedCallback, uint32_t jobLimit, FinalizeCallback* finalize,
                             void* userData, profiling::Marker* marker, const char* sampleName);

    uint64_t m_ConservativeCombinedSystemChanged;
    dynamic_array<TransformHierarchyInfo> m_TransformHierarchies;
    uint64_t m_InterestSystems[kInterestBitCount];
    uint64_t m_RegisteredSystems;
    core::string m_SystemNames[kMaxSystems];
    uint64_t m_PermanentInterestSystems;
    TransformPermanentInterests* m_PermanentInterestsByType;
    uint64_t m_HasChangedSystem;
};
