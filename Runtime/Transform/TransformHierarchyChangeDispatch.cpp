#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/ScratchArray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPermanentInterests.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch = nullptr;

namespace
{
RegisterRuntimeInitializeAndCleanup
    s_TransformHierarchyChangeDispatchLifetime(&TransformHierarchyChangeDispatch::InitializeClass,
                                               &TransformHierarchyChangeDispatch::CleanupClass, -2);

// Lists up to this long stay on the stack.
constexpr uint32_t kStackRecordCount = 124;

bool IsValidHandle(TransformHierarchyChangeSystemHandle handle)
{
    return static_cast<uint32_t>(handle) < static_cast<uint32_t>(TransformHierarchyChangeDispatch::kMaxSystems);
}

bool HasSlot(TransformAccess access)
{
    return access.hierarchy != nullptr && access.index < access.hierarchy->capacity;
}
} // namespace

void TransformHierarchyChangeDispatch::InitializeClass(void*)
{
    gTransformHierarchyChangeDispatch = OXLEN_NEW(TransformHierarchyChangeDispatch, kMemDefault)();
}

void TransformHierarchyChangeDispatch::CleanupClass(void*)
{
    OXLEN_DELETE(gTransformHierarchyChangeDispatch, kMemDefault);
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch()
    : m_RegisteredSystems(0), m_Systems(), m_PermanentInterestSystems(0),
      m_PermanentInterestsByType(OXLEN_NEW(TransformPermanentInterests, kMemDefault)())
{
}

TransformHierarchyChangeDispatch::~TransformHierarchyChangeDispatch()
{
    OXLEN_DELETE(m_PermanentInterestsByType, kMemDefault);
}

TransformHierarchyChangeSystemHandle
TransformHierarchyChangeDispatch::RegisterSystem(const char* name, InterestType interest, Callback* callback)
{
    // Free slots are told by the registered bits: a system registered without any interest still
    // owns its slot.
    const uint32_t free = ~m_RegisteredSystems & ((1u << kMaxSystems) - 1);
    if (free == 0)
    {
        ErrorString("TransformHierarchyChangeDispatch only supports up to 31 systems");
        return -1;
    }
    const TransformHierarchyChangeSystemHandle handle = __builtin_ctz(free);
    System& system = m_Systems[handle];
    system.interest = interest;
    system.callback = callback;
    system.name = name;
    m_RegisteredSystems |= 1u << handle;
    return handle;
}

TransformHierarchyChangeSystemHandle
TransformHierarchyChangeDispatch::RegisterPermanentInterestSystem(const char* name, const Oxlen::Type* type,
                                                                  InterestType interest, Callback* callback)
{
    const TransformHierarchyChangeSystemHandle handle = RegisterSystem(name, interest, callback);
    if (handle == -1)
        return handle;
    m_PermanentInterestSystems |= 1u << handle;
    m_PermanentInterestsByType->Add(type, 1u << handle);
    return handle;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchyChangeSystemHandle& handle)
{
    if (!IsRegisteredSystem(handle))
        return;
    const uint32_t bit = 1u << handle;
    m_RegisteredSystems &= ~bit;
    System& system = m_Systems[handle];
    system.interest = 0;
    system.callback = nullptr;
    system.name.clear();
    handle = -1;
    if ((m_PermanentInterestSystems & bit) != 0)
    {
        m_PermanentInterestsByType->Remove(bit);
        m_PermanentInterestSystems &= ~bit;
    }
}

bool TransformHierarchyChangeDispatch::IsRegisteredSystem(TransformHierarchyChangeSystemHandle handle) const
{
    return IsValidHandle(handle) && (m_RegisteredSystems & (1u << handle)) != 0;
}

const core::string& TransformHierarchyChangeDispatch::GetSystemName(TransformHierarchyChangeSystemHandle handle) const
{
    static const core::string s_NoSystem;
    return IsValidHandle(handle) ? m_Systems[handle].name : s_NoSystem;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformAccess access,
                                                           TransformHierarchyChangeSystemHandle handle, bool interested)
{
    if (!IsValidHandle(handle))
        return;
    uint32_t& mask = access.hierarchy->hierarchySystemInterested[access.index];
    mask = interested ? mask | (1u << handle) : mask & ~(1u << handle);
}

bool TransformHierarchyChangeDispatch::GetSystemInterested(TransformAccessReadOnly access,
                                                           TransformHierarchyChangeSystemHandle handle) const
{
    return IsValidHandle(handle) && (access.hierarchy->hierarchySystemInterested[access.index] & (1u << handle)) != 0;
}

void TransformHierarchyChangeDispatch::AddPermanentInterests(TransformAccess access, const Oxlen::Type* type)
{
    uint64_t systems;
    if (m_PermanentInterestsByType->Find(type, systems))
        access.hierarchy->hierarchySystemInterested[access.index] |= static_cast<uint32_t>(systems);
}

void TransformHierarchyChangeDispatch::RecalculatePermanentInterests(TransformAccess access)
{
    const Transform* transform = access.hierarchy->transforms[access.index];
    const uint32_t permanent =
        transform != nullptr ? static_cast<uint32_t>(m_PermanentInterestsByType->CollectForTransform(*transform)) : 0;
    uint32_t& mask = access.hierarchy->hierarchySystemInterested[access.index];
    mask = (mask & ~m_PermanentInterestSystems) | permanent;
}

void TransformHierarchyChangeDispatch::RemovePermanentInterests(TransformAccess access, const Oxlen::Type* type)
{
    uint64_t systems;
    if (m_PermanentInterestsByType->Find(type, systems))
        RecalculatePermanentInterests(access);
}

void TransformHierarchyChangeDispatch::Dispatch(const TransformAccess* candidates, uint32_t count,
                                                InterestType interest)
{
    ScratchArray<TransformAccess, kStackRecordCount> matching(count);
    for (int i = 0; i < kMaxSystems; ++i)
    {
        const System& system = m_Systems[i];
        if ((interest & system.interest) == 0)
            continue;
        uint32_t matched = 0;
        for (uint32_t c = 0; c < count; ++c)
        {
            const TransformAccess& candidate = candidates[c];
            if ((candidate.hierarchy->hierarchySystemInterested[candidate.index] & (1u << i)) != 0)
                matching[matched++] = candidate;
        }
        if (matched != 0)
            system.callback(matching.data(), matched);
    }
}

template <typename Fill>
void TransformHierarchyChangeDispatch::DispatchList(uint32_t count, InterestType interest, Fill fill)
{
    ScratchArray<TransformAccess, kStackRecordCount> candidates(count);
    fill(candidates.data());
    Dispatch(candidates.data(), count, interest);
}

void TransformHierarchyChangeDispatch::DispatchSelfOnly(TransformAccess access, InterestType interest)
{
    if (HasSlot(access))
        Dispatch(&access, 1, interest);
}

void TransformHierarchyChangeDispatch::DispatchSelfAndParents(TransformAccess access, InterestType interest)
{
    if (!HasSlot(access))
        return;
    const TransformHierarchy& hierarchy = *access.hierarchy;
    uint32_t count = 0;
    for (int32_t i = static_cast<int32_t>(access.index); i != -1; i = hierarchy.parentIndices[i])
        ++count;
    DispatchList(count, interest,
                 [&](TransformAccess* candidates)
                 {
                     uint32_t c = 0;
                     for (int32_t i = static_cast<int32_t>(access.index); i != -1; i = hierarchy.parentIndices[i])
                         candidates[c++] = TransformAccess{access.hierarchy, static_cast<uint32_t>(i)};
                 });
}

void TransformHierarchyChangeDispatch::DispatchSelfAndAllChildren(TransformAccess access, InterestType interest)
{
    if (!HasSlot(access))
        return;
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const uint32_t count = hierarchy.deepChildCount[access.index];
    DispatchList(count, interest,
                 [&](TransformAccess* candidates)
                 {
                     int32_t i = static_cast<int32_t>(access.index);
                     for (uint32_t c = 0; c < count; ++c, i = hierarchy.nextIndices[i])
                         candidates[c] = TransformAccess{access.hierarchy, static_cast<uint32_t>(i)};
                 });
}
