// Marking for the asset garbage collector: roots into queues and stacks, the per-type fast paths,
// the generic walk of serialized references and the managed runtime's liveness walk. Inside the
// window in which the managed world is stopped this code allocates nothing: mark stacks are
// reserved beforehand and the liveness buffers grow in the collector's own allocator.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AssetGarbageCollectorInstance.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/GarbageCollectorState.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{
profiling::Marker s_MarkObjectDependencies(profiling::kProfilerCategoryLoading, "MarkObjectDependencies", 0);
profiling::Marker s_MarkBehavior(profiling::kProfilerCategoryLoading, "MarkBehavior", 0);

// Profilers stay off inside the stopped world unless the diagnostic switch keeps them on.
bool UseMarkersWhileMarking(const GarbageCollectorState& state)
{
    return !state.scanManagedReferences || gDiagUseProfilerMarkersDuringAssetGarbageCollection.GetValue();
}

void MarkIDOnStack(int32_t instanceID, GarbageCollectorThreadState& threadState)
{
    if (instanceID == 0)
        return;
    GarbageCollectorState& state = threadState.state;
    auto found = state.instanceIDToIndex.find(instanceID);
    if (found == state.instanceIDToIndex.end())
        return;
    const uint32_t index = uint32_t(found->second);
    if (!state.objects[index].IsMarked())
        MarkIndexAsRoot(index, state, threadState.markStack);
}

void MarkObjectOnStack(const Object* object, GarbageCollectorThreadState& threadState)
{
    if (object != nullptr)
        MarkIDOnStack(object->GetInstanceID(), threadState);
}

void RegisterFilteredObjectCallback(NatrunObject** objects, int count, void* threadState)
{
    GarbageCollectorThreadState& marking = *static_cast<GarbageCollectorThreadState*>(threadState);
    for (int i = 0; i < count; ++i)
        MarkIDOnStack(Scripting::GetInstanceIDFor_NoThreadCheck(ScriptingObjectPtr(objects[i])), marking);
}

void* ReallocateCallback(void* block, size_t size, void*)
{
    BaseAllocator& allocator = GetAssetGarbageCollector().GetAllocator();
    if (size == 0)
    {
        if (block != nullptr)
            allocator.Deallocate(block);
        return nullptr;
    }
    return block != nullptr ? allocator.Reallocate(block, size, 16) : allocator.Allocate(size, 16);
}

void MarkGameObjectOf(const Oxlen::Component& component, GarbageCollectorThreadState& threadState)
{
    MarkObjectOnStack(component.GetGameObjectPtr(), threadState);
}

void MarkBehaviour(DuviZaderadir& behaviour, GarbageCollectorThreadState& threadState)
{
    const bool marker = gDiagUseProfilerMarkersDuringAssetGarbageCollection.GetValue();
    if (marker)
        profiler_begin(&s_MarkBehavior);
    MarkIDOnStack(behaviour.GetScript(), threadState);
    if (threadState.livenessState != nullptr)
    {
        // Only handles already made: making a wrapper would allocate in the stopped world.
        if (ScriptingObjectPtr instance = behaviour.GetCachedScriptingObject())
            scripting_liveness_calculation_from_root(instance, threadState.livenessState);
        for (Coroutine* coroutine : behaviour.GetActiveCoroutines())
        {
            if (ScriptingObjectPtr enumerator = coroutine->GetEnumerator())
                scripting_liveness_calculation_from_root(enumerator, threadState.livenessState);
        }
    }
    if (marker)
        profiler_end(&s_MarkBehavior);
}

void DrainMarkStack(GarbageCollectorThreadState& threadState)
{
    while (!threadState.markStack.empty())
    {
        const uint32_t index = threadState.markStack.back();
        threadState.markStack.pop_back();
        MarkDependencies(threadState, index);
    }
}
} // namespace

GarbageCollectorState::GarbageCollectorState(bool scanManaged, bool keepNonPersistent)
    : objects(kMemTempAlloc), rootQueue(kMemTempAlloc), instanceIDToIndex(kMemTempAlloc),
      scanManagedReferences(scanManaged), keepNonPersistentObjects(keepNonPersistent)
{
}

GarbageCollectorThreadState::GarbageCollectorThreadState(GarbageCollectorState& collection)
    : state(collection), markStack(kMemTempAlloc), functor(*this),
      transfer(TransferInstructionFlags(0x2002000), false, true)
{
    transfer.SetGenerateIDFunctor(&functor);
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, TransferMetaFlags)
{
    MarkIDOnStack(instanceID, m_ThreadState);
    return instanceID;
}

void MarkIndexAsRoot(uint32_t index, GarbageCollectorState& state, dynamic_array<uint32_t>& queue)
{
    ObjectState& object = state.objects[index];
    object.SetMarked(true);
    if (!object.Has(kObjectStateNoReferences))
        queue.push_back(index);
}

void MarkInitialInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& state)
{
    if (instanceID == 0)
        return;
    auto found = state.instanceIDToIndex.find(instanceID);
    if (found == state.instanceIDToIndex.end())
        return;
    const uint32_t index = uint32_t(found->second);
    if (!state.objects[index].IsMarked())
        MarkIndexAsRoot(index, state, state.rootQueue);
}

void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorThreadState& threadState)
{
    MarkIDOnStack(instanceID, threadState);
}

void MarkObjectAsRoot(const Object& object, GarbageCollectorThreadState& threadState)
{
    MarkIDOnStack(object.GetInstanceID(), threadState);
}

void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& threadState)
{
    MarkObjectOnStack(object, threadState);
}

void MarkDependencies(GarbageCollectorThreadState& threadState, uint32_t index)
{
    GarbageCollectorState& state = threadState.state;
    const ObjectState& objectState = state.objects[index];
    Object& object = *objectState.object;
    const Oxlen::Type* type = objectState.type;
    const bool persistent = objectState.Has(kObjectStatePersistent);

    if (type == TypeOf<GameObject>())
    {
        if (persistent)
        {
            GameObject& gameObject = static_cast<GameObject&>(object);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                MarkObjectOnStack(gameObject.GetComponentPtrAtIndex(i), threadState);
        }
        return;
    }
    if (type == TypeOf<Transform>())
    {
        Transform& transform = static_cast<Transform&>(object);
        if (persistent)
            MarkGameObjectOf(transform, threadState);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            MarkObjectOnStack(&transform.GetChild(i), threadState);
        MarkObjectOnStack(transform.GetParent(), threadState);
        return;
    }
    if (type == TypeOf<DuviZaderadir>())
    {
        DuviZaderadir& behaviour = static_cast<DuviZaderadir&>(object);
        if (persistent)
            MarkGameObjectOf(behaviour, threadState);
        if (state.scanManagedReferences)
        {
            MarkBehaviour(behaviour, threadState);
            return;
        }
    }
    // Every other type: a transfer walk whose functor marks each id the object refers to.
    object.VirtualRedirectTransfer(threadState.transfer);
}

void MarkAllDependencies(GarbageCollectorThreadState& threadState)
{
    GarbageCollectorState& state = threadState.state;
    const bool markers = UseMarkersWhileMarking(state);
    for (;;)
    {
        const int32_t claim = state.nextRoot.fetch_sub(1) - 1;
        if (claim < 0)
            break;
        const uint32_t root = state.rootQueue[claim];
        if (markers)
            profiler_begin(&s_MarkObjectDependencies);
        MarkDependencies(threadState, root);
        DrainMarkStack(threadState);
        if (markers)
            profiler_end(&s_MarkObjectDependencies);
    }
    DrainMarkStack(threadState);
}

void AllocateLivenessCheckingState(GarbageCollectorThreadState& threadState)
{
    GarbageCollectorState& state = threadState.state;
    threadState.markStack.reserve(state.objects.size());
    if (!state.scanManagedReferences)
        return;
    threadState.livenessState =
        scripting_liveness_allocate_struct(Scripting::TypeToScriptingType(TypeOf<Object>()), int(state.objects.size()),
                                           &RegisterFilteredObjectCallback, &threadState, &ReallocateCallback);
}

void FinalizeLivenessCheckingState(GarbageCollectorThreadState& threadState)
{
    if (threadState.livenessState != nullptr)
        scripting_liveness_finalize(threadState.livenessState);
}

void FreeLivenessCheckingState(GarbageCollectorThreadState& threadState)
{
    if (threadState.livenessState != nullptr)
        scripting_liveness_free_struct(threadState.livenessState);
    threadState.livenessState = nullptr;
}
