#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AGCThreadPool.h"
#include "Runtime/Misc/AssetGarbageCollectorInstance.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GarbageCollectorState.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Runtime/Scripting/WriteBarrierValidation.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"
#include "Runtime/Utilities/MemoryUtilities.h"
#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
// The hide flag that keeps an object through every collection.
constexpr uint32_t kDontUnloadUnusedAsset = 0x20;
// The project-wide managers' slots of the manager context.
constexpr int kGlobalManagerSlots = 20;

Mutex gSharedAssetsGarbageCollectionMutex;
GCSharedAssetsMarkCallbacks gMarkCallbacks;

#define AGC_MARKER(variable, name) profiling::Marker variable(profiling::kProfilerCategoryLoading, name, 0)
AGC_MARKER(s_GarbageCollectAssetsProfile, "GarbageCollectAssetsProfile");
AGC_MARKER(s_FindLiveObjects, "GC.FindLiveObjects");
AGC_MARKER(s_MarkSceneRootsAndReduce, "GC.MarkSceneRootsAndReduceLiveObjects");
AGC_MARKER(s_BuildLiveObjectMaps, "GC.BuildLiveObjectMaps");
AGC_MARKER(s_MarkDependenciesMarker, "GC.MarkDependencies");
AGC_MARKER(s_MarkNormalDependencies, "GC.MarkNormalDependencies");
AGC_MARKER(s_MarkExternalDependencies, "GC.MarkExternalDependencies");
AGC_MARKER(s_MarkStaticDependencies, "GC.MarkStaticDependencies");
AGC_MARKER(s_DeleteUnusedAssets, "GC.DeleteUnusedAssets");
AGC_MARKER(s_ScriptableObjectOnDestroy, "ScriptableObject.OnDestroy");
AGC_MARKER(s_GarbageCollectWorker, "GarbageCollectWorker");
#undef AGC_MARKER

// Markers inside the stopped world only with the diagnostic switch: the profiler may allocate.
class WindowMarker
{
public:
    explicit WindowMarker(profiling::Marker& marker)
        : m_Marker(gDiagUseProfilerMarkersDuringAssetGarbageCollection.GetValue() ? &marker : nullptr)
    {
        if (m_Marker != nullptr)
            profiler_begin(m_Marker);
    }
    ~WindowMarker()
    {
        if (m_Marker != nullptr)
            profiler_end(m_Marker);
    }
    WindowMarker(const WindowMarker&) = delete;
    WindowMarker& operator=(const WindowMarker&) = delete;

private:
    profiling::Marker* m_Marker;
};

uint32_t RegisteredObjectCount()
{
    AutoObjectLockForRead lock;
    return uint32_t(Object::ms_IDToPointer->size());
}

void FindAllLiveObjects(GarbageCollectorState& state)
{
    AutoObjectLockForRead lock;
    state.objectCountAtStart = uint32_t(Object::ms_IDToPointer->size());
    state.objects.reserve(state.objectCountAtStart);
    for (const auto& entry : *Object::ms_IDToPointer)
    {
        Object* object = entry.second;
        if (object == nullptr)
            continue;
        const Oxlen::Type* type = object->GetType();
        uint8_t flags = 0;
        if (object->IsPersistent())
            flags |= kObjectStatePersistent;
        if ((object->GetHideFlags() & kDontUnloadUnusedAsset) != 0 ||
            (!object->IsPersistent() && state.keepNonPersistentObjects))
            flags |= kObjectStateRootByFlags;
        if (HasAttribute<HasNoReferencesAttribute>(type))
            flags |= kObjectStateNoReferences;
        state.objects.push_back(ObjectState{object, type, flags});
    }
}

enum RootAnswer
{
    kNotARoot = 0,
    kOutOfCollection = 1,
    kRoot = 2,
};

RootAnswer IsObjectAGCRoot(const ObjectState& objectState)
{
    const Oxlen::Type* type = objectState.type;
    if (!objectState.Has(kObjectStatePersistent))
    {
        if (type == TypeOf<GameObject>() || type == TypeOf<Transform>())
            return kOutOfCollection;
        if (type == TypeOf<DuviZaderadir>())
        {
            if (static_cast<DuviZaderadir*>(objectState.object)->GetGameObjectPtr() != nullptr)
                return kRoot;
        }
        else if (type->IsDerivedFrom(TypeOf<Oxlen::Component>()))
        {
            return kRoot;
        }
    }
    if (IAssetBundle* bundles = GetIAssetBundle(); bundles != nullptr && bundles->IsTypeAssetBundle(type))
        return kOutOfCollection;
    return objectState.Has(kObjectStateRootByFlags) ? kRoot : kNotARoot;
}

void MarkSceneRootsAndReduceLiveObjects(GarbageCollectorState& state)
{
    state.rootQueue.reserve(state.objects.size());
    for (size_t index = 0; index < state.objects.size();)
    {
        switch (IsObjectAGCRoot(state.objects[index]))
        {
            case kRoot:
                MarkIndexAsRoot(uint32_t(index), state, state.rootQueue);
                ++index;
                break;
            case kOutOfCollection:
                state.objects[index] = state.objects.back();
                state.objects.pop_back();
                break;
            case kNotARoot:
                ++index;
                break;
        }
    }
}

void CreateObjectToIndexMappingFromNonRootObjects(GarbageCollectorState& state)
{
    state.instanceIDToIndex.reserve(state.objects.size() * 2);
    for (size_t index = 0; index < state.objects.size(); ++index)
    {
        if (!state.objects[index].IsMarked())
            state.instanceIDToIndex.insert(state.objects[index].object->GetInstanceID(), int32_t(index));
    }
}

void MarkInitialRoots(GarbageCollectorState& state)
{
    for (int slot = 0; slot < kGlobalManagerSlots; ++slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkInitialInstanceIDAsRoot(manager->GetInstanceID(), state);
    }
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    if (IAssetBundle* bundles = GetIAssetBundle())
        bundles->CollectPreloadObjectsFromAssetBundleLoadAssetOperations(instanceIDs);
    gMarkCallbacks.Invoke(instanceIDs);
    for (int32_t instanceID : instanceIDs)
        MarkInitialInstanceIDAsRoot(instanceID, state);
}

bool AllocationsStayForbiddable()
{
    return !gDiagUseProfilerMarkersDuringAssetGarbageCollection.GetValue() && !GCInstrumentationIsEnabled();
}

void BeginLivenessChecking(GarbageCollectorState& state)
{
    state.nextRoot.store(int32_t(state.rootQueue.size()));
    if (!state.scanManagedReferences)
        return;
    scripting_gc_stop_world();
    if (AllocationsStayForbiddable())
        MemoryManager::InitializeMemoryLazily()->DisallowAllocationsOnThisThread();
}

void EndLivenessChecking(GarbageCollectorState& state)
{
    if (!state.scanManagedReferences)
        return;
    if (AllocationsStayForbiddable())
        MemoryManager::InitializeMemoryLazily()->ReallowAllocationsOnThisThread();
    scripting_gc_start_world();
}

void* MarkAllDependenciesJob(void* threadState)
{
    GarbageCollectorThreadState& marking = *static_cast<GarbageCollectorThreadState*>(threadState);
    // The helpers share the stopped world: they may not allocate either.
    const bool forbid = AllocationsStayForbiddable();
    if (forbid)
        MemoryManager::InitializeMemoryLazily()->DisallowAllocationsOnThisThread();
    MarkAllDependencies(marking);
    if (forbid)
        MemoryManager::InitializeMemoryLazily()->ReallowAllocationsOnThisThread();
    return nullptr;
}

void* FinalizeLivenessJob(void* threadState)
{
    FinalizeLivenessCheckingState(*static_cast<GarbageCollectorThreadState*>(threadState));
    return nullptr;
}

void* BeginWorkerJob(void*)
{
    profiler_begin(&s_GarbageCollectWorker);
    return nullptr;
}

void* EndWorkerJob(void*)
{
    profiler_end(&s_GarbageCollectWorker);
    return nullptr;
}

void MarkSingleThreaded(GarbageCollectorState& state)
{
    GarbageCollectorThreadState main(state);
    AllocateLivenessCheckingState(main);
    BeginLivenessChecking(state);
    GlobalCallbacks::Get().garbageCollectSharedAssets.Invoke(main);
    MarkAllDependencies(main);
    EndLivenessChecking(state);
}

void MarkThreaded(GarbageCollectorState& state)
{
    AGCThreadPool& pool = GetAssetGarbageCollector().GetThreadPool();
    const int helperCount = pool.GetThreadCount();
    dynamic_array<GarbageCollectorThreadState*> helpers(kMemTempAlloc);
    helpers.reserve(helperCount);
    for (int i = 0; i < helperCount; ++i)
    {
        helpers.push_back(OXLEN_NEW(GarbageCollectorThreadState, kMemTempAlloc)(state));
        AllocateLivenessCheckingState(*helpers.back());
    }
    GarbageCollectorThreadState main(state);
    AllocateLivenessCheckingState(main);

    pool.RunJobs(helpers.data(), &BeginWorkerJob);
    pool.WaitJobs();

    BeginLivenessChecking(state);
    {
        WindowMarker marker(s_MarkNormalDependencies);
        pool.RunJobs(helpers.data(), &MarkAllDependenciesJob);
    }
    {
        WindowMarker marker(s_MarkExternalDependencies);
        GlobalCallbacks::Get().garbageCollectSharedAssets.Invoke(main);
    }
    {
        WindowMarker marker(s_MarkStaticDependencies);
        if (main.livenessState != nullptr)
            scripting_liveness_calculation_from_statics(main.livenessState);
    }
    {
        WindowMarker marker(s_MarkNormalDependencies);
        MarkAllDependencies(main);
    }
    pool.WaitJobs();
    pool.RunJobs(helpers.data(), &FinalizeLivenessJob);
    FinalizeLivenessCheckingState(main);
    pool.WaitJobs();
    // Objects reported only by finalization are marked; their own references are followed here.
    MarkAllDependencies(main);
    EndLivenessChecking(state);

    pool.RunJobs(helpers.data(), &EndWorkerJob);
    pool.WaitJobs();

    FreeLivenessCheckingState(main);
    for (GarbageCollectorThreadState* helper : helpers)
    {
        // A helper's finalization may have left marked objects on its stack.
        while (!helper->markStack.empty())
        {
            main.markStack.push_back(helper->markStack.back());
            helper->markStack.pop_back();
        }
        FreeLivenessCheckingState(*helper);
        OXLEN_DELETE(helper, kMemTempAlloc);
    }
    MarkAllDependencies(main);
}

void DeleteUnusedAssets(GarbageCollectorState& state)
{
    dynamic_array<int32_t> deleteList(kMemDynamicArray);
    dynamic_array<int32_t> hostList(kMemDynamicArray);
    deleteList.reserve(state.objects.size());
    hostList.reserve(state.objects.size());
    for (const ObjectState& objectState : state.objects)
    {
        if (objectState.IsMarked())
            continue;
        const int32_t instanceID = objectState.object->GetInstanceID();
        deleteList.push_back(instanceID);
        if (HasAttribute<ManagedObjectHostAttribute>(objectState.type))
            hostList.push_back(instanceID);
    }
    {
        ProfilerMarkerScope marker(s_ScriptableObjectOnDestroy);
        for (int32_t instanceID : hostList)
        {
            Object* object = Object::IDToPointer(instanceID);
            IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(object);
            if (host == nullptr)
                continue;
            if (SerializableManagedRef* reference = host->GetManagedReference())
                reference->WillBeDestroyed(object);
        }
    }
    BatchDeleteObjectInternal(deleteList.data(), int(deleteList.size()));
}

double Milliseconds(double seconds)
{
    return seconds * 1000.0;
}
} // namespace

GCSharedAssetsMarkCallbacks& GetGCSharedAssetsMarkCallbackArray()
{
    return gMarkCallbacks;
}

void LockGarbageCollectSharedAssetsMutex()
{
    gSharedAssetsGarbageCollectionMutex.Lock();
}

void UnlockGarbageCollectSharedAssetsMutex()
{
    gSharedAssetsGarbageCollectionMutex.Unlock();
}

void GarbageCollectSharedAssets(bool scanManagedReferences, bool keepNonPersistentObjects)
{
    Mutex::AutoLock lock(gSharedAssetsGarbageCollectionMutex);
    // Without a running managed runtime nothing managed refers to an object, and its world cannot
    // be stopped.
    scanManagedReferences = scanManagedReferences && IsNatrunBound() && scripting_domain_get() != nullptr;
    // The helpers exist before the first collection.
    GetAssetGarbageCollector();
    profiler_begin(&s_GarbageCollectAssetsProfile);
    const int64_t heapBefore = int64_t(GetUsedHeapSize());
    const double start = GetTimeSinceStartup();

    double findEnd, mappingEnd, markEnd, deleteStart, deleteEnd;
    uint32_t countAtStart;
    {
        GarbageCollectorState state(scanManagedReferences, keepNonPersistentObjects);
        {
            ProfilerMarkerScope marker(s_FindLiveObjects);
            FindAllLiveObjects(state);
        }
        {
            ProfilerMarkerScope marker(s_MarkSceneRootsAndReduce);
            MarkSceneRootsAndReduceLiveObjects(state);
        }
        findEnd = GetTimeSinceStartup();
        {
            ProfilerMarkerScope marker(s_BuildLiveObjectMaps);
            CreateObjectToIndexMappingFromNonRootObjects(state);
        }
        mappingEnd = GetTimeSinceStartup();
        MarkInitialRoots(state);
        {
            ProfilerMarkerScope marker(s_MarkDependenciesMarker);
            if (scanManagedReferences)
                MarkThreaded(state);
            else
                MarkSingleThreaded(state);
        }
        markEnd = GetTimeSinceStartup();
        countAtStart = state.objectCountAtStart;
        if (RegisteredObjectCount() != countAtStart)
            ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                        "crashes.");
        deleteStart = GetTimeSinceStartup();
        {
            ProfilerMarkerScope marker(s_DeleteUnusedAssets);
            DeleteUnusedAssets(state);
        }
        deleteEnd = GetTimeSinceStartup();
    }

    const uint32_t countNow = RegisteredObjectCount();
    const int64_t heapNow = int64_t(GetUsedHeapSize());
    printf_console("Unloading %d unused Assets / (%s). Loaded Objects now: %d.\nMemory consumption went from %s to "
                   "%s.\n",
                   int(countAtStart) - int(countNow), FormatBytes(heapBefore - heapNow).c_str(), int(countNow),
                   FormatBytes(heapBefore).c_str(), FormatBytes(heapNow).c_str());
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                   "DeleteObjects: %f ms)\n\n",
                   Milliseconds(deleteEnd - start), Milliseconds(findEnd - start), Milliseconds(mappingEnd - findEnd),
                   Milliseconds(markEnd - mappingEnd), Milliseconds(deleteEnd - deleteStart));
    profiler_end(&s_GarbageCollectAssetsProfile);
}
