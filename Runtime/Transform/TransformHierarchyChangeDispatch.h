#pragma once
// TransformHierarchyChangeDispatch reports structural changes of transform hierarchies at the
// moment they happen: a transform's handle moved, children were added, removed or reordered, the
// parent chain changed, the transform is destroyed, its component replaced or its storage cleared.
// Nothing is queued: the operation that makes the change dispatches it, and each system whose
// interest matches gets one callback with the affected transforms it is interested in, in a fixed
// order. Up to 31 systems. Main thread only; callbacks run before the operation returns.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace Oxlen
{
class Type;
}
class TransformPermanentInterests;

// A hierarchy-change system's index, 0 to 30; -1 when not registered.
typedef int32_t TransformHierarchyChangeSystemHandle;

class TransformHierarchyChangeDispatch
{
public:
    enum InterestType : uint32_t
    {
        kHierarchyInterestTransformAccess = 1 << 0, // new handles: the transform and its children
        kHierarchyInterestChildHierarchy = 1 << 1,  // children changed: the transform and its parents
        kHierarchyInterestParentHierarchy = 1 << 2, // the parent chain changed: the transform and its children
        kHierarchyInterestDestruction = 1 << 3,     // the transform and its children
        kHierarchyInterestReplacement = 1 << 4,     // the transform only
        kHierarchyInterestHierarchyClear = 1 << 5,  // the transform and its children
    };
    static constexpr int kMaxSystems = 31;

    typedef void Callback(const TransformAccess* transforms, uint32_t count);

    static void InitializeClass(void* userData);
    static void CleanupClass(void* userData);

    TransformHierarchyChangeDispatch();
    ~TransformHierarchyChangeDispatch();
    TransformHierarchyChangeDispatch(const TransformHierarchyChangeDispatch&) = delete;
    TransformHierarchyChangeDispatch& operator=(const TransformHierarchyChangeDispatch&) = delete;

    // The first free handle, or -1 with a logged error when all 31 are in use.
    TransformHierarchyChangeSystemHandle RegisterSystem(const char* name, InterestType interest, Callback* callback);
    // Registers, then makes the system permanently interested in the transforms of objects of
    // `type` and of its non-abstract derived classes, from their next interest computation on.
    TransformHierarchyChangeSystemHandle RegisterPermanentInterestSystem(const char* name, const Oxlen::Type* type,
                                                                         InterestType interest, Callback* callback);
    // Frees the handle and sets it to -1; a handle of no registered system is left alone.
    void UnregisterSystem(TransformHierarchyChangeSystemHandle& handle);
    bool IsRegisteredSystem(TransformHierarchyChangeSystemHandle handle) const;
    // Empty for a free handle.
    const core::string& GetSystemName(TransformHierarchyChangeSystemHandle handle) const;
    uint32_t GetPermanentInterestSystems() const { return m_PermanentInterestSystems; }

    // Invalid handles are ignored.
    void SetSystemInterested(TransformAccess access, TransformHierarchyChangeSystemHandle handle, bool interested);
    bool GetSystemInterested(TransformAccessReadOnly access, TransformHierarchyChangeSystemHandle handle) const;
    // ORs the permanent interests of `type` into the transform's interests.
    void AddPermanentInterests(TransformAccess access, const Oxlen::Type* type);
    // Recomputes the transform's permanent interests from its class and its game object's
    // components, keeping its other interests.
    void RecalculatePermanentInterests(TransformAccess access);
    // Recomputes when `type` has permanent interests (a component of it was removed).
    void RemovePermanentInterests(TransformAccess access, const Oxlen::Type* type);

    // The candidates: the transform; the transform and its parents up to the root; the transform
    // and its subtree in depth-first order. A handle without a slot has none.
    void DispatchSelfOnly(TransformAccess access, InterestType interest);
    void DispatchSelfAndParents(TransformAccess access, InterestType interest);
    void DispatchSelfAndAllChildren(TransformAccess access, InterestType interest);

private:
    struct System
    {
        uint32_t interest;
        Callback* callback;
        core::string name;
    };

    void Dispatch(const TransformAccess* candidates, uint32_t count, InterestType interest);
    template <typename Fill>
    void DispatchList(uint32_t count, InterestType interest, Fill fill);

    uint32_t m_RegisteredSystems;
    System m_Systems[kMaxSystems];
    uint32_t m_PermanentInterestSystems;
    TransformPermanentInterests* m_PermanentInterestsByType;
};

// The one instance, from static initialisation to clean-up.
extern TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch;
