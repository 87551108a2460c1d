#include "Runtime/Transform/TransformChangeDispatch.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPermanentInterests.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

profiling::Marker gTransformChangeSystem(profiling::kProfilerCategoryOther, "TransformChangeSystem", 0);

namespace TransformInternal
{
std::atomic<uint64_t> g_ChangeMaskCache[6];
}

TransformChangeDispatch* TransformChangeDispatch::gTransformChangeDispatch = nullptr;

namespace
{
RegisterRuntimeInitializeAndCleanup s_TransformChangeDispatchLifetime(&TransformChangeDispatch::InitializeClass,
                                                                      &TransformChangeDispatch::CleanupClass, -2);

uint64_t SystemBit(TransformChangeSystemHandle handle)
{
    return uint64_t(1) << handle;
}

// The setters' cache in the order they index it: local T, R, S, then global T, R, S.
constexpr TransformChangeDispatch::InterestType kChangeMaskCacheInterests[6] = {
    TransformChangeDispatch::kInterestLocalT,  TransformChangeDispatch::kInterestLocalR,
    TransformChangeDispatch::kInterestLocalS,  TransformChangeDispatch::kInterestGlobalT,
    TransformChangeDispatch::kInterestGlobalR, TransformChangeDispatch::kInterestGlobalS,
};
} // namespace

void TransformChangeDispatch::InitializeClass(void*)
{
    gTransformChangeDispatch = OXLEN_NEW(TransformChangeDispatch, kMemDefault)();
}

void TransformChangeDispatch::CleanupClass(void*)
{
    OXLEN_DELETE(gTransformChangeDispatch, kMemDefault);
}

TransformChangeDispatch::TransformChangeDispatch()
    : m_ConservativeCombinedSystemChanged(0), m_TransformHierarchies(kMemDynamicArray), m_InterestSystems(),
      m_RegisteredSystems(0), m_PermanentInterestSystems(0),
      m_PermanentInterestsByType(OXLEN_NEW(TransformPermanentInterests, kMemDefault)()), m_HasChangedSystem(0)
{
    for (int i = 0; i < kMaxSystems; ++i)
        m_SystemNames[i] = Format("(unknown %d)", i);
    RecalculateChangeMaskCache();
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    OXLEN_DELETE(m_PermanentInterestsByType, kMemDefault);
}

bool TransformChangeDispatch::IsRegistered(TransformChangeSystemHandle handle) const
{
    return handle >= 0 && handle < kMaxSystems && (m_RegisteredSystems & SystemBit(handle)) != 0;
}

TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(const char* name, InterestType interest)
{
    if (~m_RegisteredSystems == 0)
    {
        ErrorStringMsg("Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems);
        return -1;
    }
    const TransformChangeSystemHandle handle = __builtin_ctzll(~m_RegisteredSystems);
    const uint64_t bit = SystemBit(handle);
    m_SystemNames[handle] = name;
    m_RegisteredSystems |= bit;
    for (int b = 0; b < kInterestBitCount; ++b)
    {
        if ((interest & (1u << b)) != 0)
            m_InterestSystems[b] |= bit;
    }
    RecalculateChangeMaskCache();
    return handle;
}

TransformChangeSystemHandle TransformChangeDispatch::RegisterPermanentInterestSystem(const char* name,
                                                                                     const Oxlen::Type* type,
                                                                                     InterestType interest)
{
    const TransformChangeSystemHandle handle = RegisterSystem(name, interest);
    if (handle == -1)
        return handle;
    m_PermanentInterestSystems |= SystemBit(handle);
    m_PermanentInterestsByType->Add(type, SystemBit(handle));
    // The object's own class: an abstract `type` has no entry of its own.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(type, objects, false);
    for (Object* object : objects)
    {
        if (!object->IsDerivedFrom<Oxlen::Component>())
            continue;
        const GameObject* gameObject = static_cast<Oxlen::Component*>(object)->GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
        if (transform != nullptr && transform->HasHierarchy())
            AddPermanentInterests(transform->GetTransformAccess(), object->GetType());
    }
    return handle;
}

void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    if (!IsRegistered(handle))
        return;
    const uint64_t bit = SystemBit(handle);
    m_SystemNames[handle] = Format("(old %s)", m_SystemNames[handle].c_str());
    m_RegisteredSystems &= ~bit;
    m_ConservativeCombinedSystemChanged &= ~bit;
    for (size_t i = 0; i < m_TransformHierarchies.size();)
    {
        TransformHierarchyInfo& entry = m_TransformHierarchies[i];
        entry.changedSystems &= ~bit;
        if ((entry.changedSystems & ~m_HasChangedSystem) == 0)
            RemoveQueueEntry(i);
        else
            ++i;
    }
    handle = -1;
    if ((m_PermanentInterestSystems & bit) != 0)
    {
        m_PermanentInterestsByType->Remove(bit);
        m_PermanentInterestSystems &= ~bit;
    }
    for (uint64_t& systems : m_InterestSystems)
        systems &= ~bit;
    RecalculateChangeMaskCache();
}

const core::string& TransformChangeDispatch::GetSystemName(TransformChangeSystemHandle handle) const
{
    static const core::string s_NoSystem;
    return handle >= 0 && handle < kMaxSystems ? m_SystemNames[handle] : s_NoSystem;
}

uint64_t TransformChangeDispatch::GetChangeMaskForInterest(InterestType interest) const
{
    uint64_t systems = 0;
    for (int b = 0; b < kInterestBitCount; ++b)
    {
        if ((interest & (1u << b)) != 0)
            systems |= m_InterestSystems[b];
    }
    return systems;
}

void TransformChangeDispatch::RecalculateChangeMaskCache()
{
    SyncQueuedHierarchyFences();
    for (int i = 0; i < 6; ++i)
        TransformInternal::g_ChangeMaskCache[i].store(GetChangeMaskForInterest(kChangeMaskCacheInterests[i]),
                                                      std::memory_order_release);
}

void TransformChangeDispatch::SyncQueuedHierarchyFences()
{
    for (TransformHierarchyInfo& entry : m_TransformHierarchies)
    {
        if (entry.hierarchy->fence.handle != 0)
            CompleteFenceInternal(entry.hierarchy->fence);
    }
}

void TransformChangeDispatch::SetSystemInterested(TransformAccess access, TransformChangeSystemHandle handle,
                                                  bool interested)
{
    if (handle < 0 || handle >= kMaxSystems)
        return;
    TransformHierarchy& hierarchy = *access.hierarchy;
    const uint64_t bit = SystemBit(handle);
    if (interested)
    {
        hierarchy.systemInterested[access.index] |= bit;
        hierarchy.combinedSystemInterest |= bit;
    }
    else
    {
        hierarchy.systemChanged[access.index] &= ~bit;
        hierarchy.systemInterested[access.index] &= ~bit;
    }
}

bool TransformChangeDispatch::GetSystemInterested(TransformAccessReadOnly access,
                                                  TransformChangeSystemHandle handle) const
{
    if (handle < 0 || handle >= kMaxSystems)
        return false;
    return (access.hierarchy->systemInterested[access.index] & SystemBit(handle)) != 0;
}

void TransformChangeDispatch::AddPermanentInterests(TransformAccess access, const Oxlen::Type* type)
{
    uint64_t systems;
    if (!m_PermanentInterestsByType->Find(type, systems))
        return;
    access.hierarchy->systemInterested[access.index] |= systems;
    access.hierarchy->combinedSystemInterest |= systems;
}

void TransformChangeDispatch::RecalculatePermanentInterests(TransformAccess access)
{
    TransformHierarchy& hierarchy = *access.hierarchy;
    const Transform* transform = hierarchy.transforms[access.index];
    const uint64_t permanent =
        transform != nullptr ? m_PermanentInterestsByType->CollectForTransform(*transform) : 0;
    const uint64_t interest = (hierarchy.systemInterested[access.index] & ~m_PermanentInterestSystems) | permanent;
    // Published for the job threads that read the interests of the slots they scan.
    std::atomic_ref<uint64_t>(hierarchy.systemInterested[access.index]).store(interest, std::memory_order_release);
    hierarchy.systemChanged[access.index] &= interest;
    hierarchy.combinedSystemInterest |= interest;
}

void TransformChangeDispatch::RemovePermanentInterests(TransformAccess access, const Oxlen::Type* type)
{
    uint64_t systems;
    if (m_PermanentInterestsByType->Find(type, systems))
        RecalculatePermanentInterests(access);
}

bool TransformChangeDispatch::ValidateInterests(TransformAccessReadOnly access) const
{
    const Transform* transform = access.hierarchy->transforms[access.index];
    const uint64_t expected = transform != nullptr ? m_PermanentInterestsByType->CollectForTransform(*transform) : 0;
    return (access.hierarchy->systemInterested[access.index] & m_PermanentInterestSystems) == expected;
}

TransformChangeDispatch::TransformHierarchyInfo& TransformChangeDispatch::QueueHierarchy(TransformHierarchy& hierarchy,
                                                                                         uint64_t changedSystems)
{
    if (hierarchy.changeDispatchIndex == -1)
    {
        hierarchy.changeDispatchIndex = static_cast<int32_t>(m_TransformHierarchies.size());
        return m_TransformHierarchies.emplace_back(
            TransformHierarchyInfo{&hierarchy, changedSystems, hierarchy.capacity,
                                   hierarchy.capacity == 0 ? 0 : hierarchy.deepChildCount[0], JobFence()});
    }
    TransformHierarchyInfo& entry = m_TransformHierarchies[hierarchy.changeDispatchIndex];
    entry.changedSystems |= changedSystems;
    return entry;
}

void TransformChangeDispatch::RemoveQueueEntry(size_t position)
{
    m_TransformHierarchies[position].hierarchy->changeDispatchIndex = -1;
    const size_t last = m_TransformHierarchies.size() - 1;
    if (position != last)
    {
        m_TransformHierarchies[position] = m_TransformHierarchies[last];
        m_TransformHierarchies[position].hierarchy->changeDispatchIndex = static_cast<int32_t>(position);
    }
    m_TransformHierarchies.pop_back();
}

void TransformChangeDispatch::QueueTransformChangeIfHasChanged(TransformHierarchy& hierarchy)
{
    m_ConservativeCombinedSystemChanged |= hierarchy.combinedSystemChanged;
    // Changes only for the has-changed flag are read per transform; no changes at all need no entry
    // either, which no query would ever remove.
    if ((hierarchy.combinedSystemChanged & ~m_HasChangedSystem) == 0)
        return;
    TransformHierarchyInfo& entry = QueueHierarchy(hierarchy, 0);
    entry.changedSystems = hierarchy.combinedSystemChanged;
    ClearFenceWithoutSync(entry.fence);
}

void TransformChangeDispatch::DidScheduleTransformJob(const JobFence& fence, TransformHierarchy& hierarchy)
{
    hierarchy.fence = fence;
    m_ConservativeCombinedSystemChanged |= hierarchy.combinedSystemInterest;
    QueueHierarchy(hierarchy, hierarchy.combinedSystemInterest).fence = fence;
}

void TransformChangeDispatch::DidScheduleTransformJob(const JobFence& fence, TransformHierarchy* const* hierarchies,
                                                      uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        DidScheduleTransformJob(fence, *hierarchies[i]);
}

void TransformChangeDispatch::RemoveTransformHierarchy(TransformHierarchy& hierarchy)
{
    if (hierarchy.changeDispatchIndex != -1)
        RemoveQueueEntry(static_cast<size_t>(hierarchy.changeDispatchIndex));
}

void TransformChangeDispatch::UpdateTransformCount(TransformHierarchy& hierarchy)
{
    if (hierarchy.changeDispatchIndex != -1)
        m_TransformHierarchies[hierarchy.changeDispatchIndex].transformCount = hierarchy.deepChildCount[0];
}

bool TransformChangeDispatch::MightChangesExist(uint64_t systems) const
{
    return (systems & m_ConservativeCombinedSystemChanged) != 0 && !m_TransformHierarchies.empty();
}

size_t TransformChangeDispatch::CalcReserveCount(uint64_t systems) const
{
    if (!MightChangesExist(systems))
        return 0;
    size_t count = 0;
    for (const TransformHierarchyInfo& entry : m_TransformHierarchies)
    {
        if ((entry.changedSystems & systems) != 0)
            count += entry.transformCount;
    }
    return count;
}

void TransformChangeDispatch::AssertUnnecessaryTransformHierarchies()
{
    SyncQueuedHierarchyFences();
}

void TransformChangeDispatch::AssertConsistentCombinedSystemChanged()
{
    SyncQueuedHierarchyFences();
}
