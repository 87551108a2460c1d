#pragma once
// ContentLoadFileContext: one load in flight, from the request until main-thread integration of
// the file ends. The back end fills it from its jobs: the maps, set and awake queue before the
// first object is published, the ring buffer as single producer (the front end is its single
// consumer), and the three flags last. The front end reads nothing else before backendDone is set.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Utilities/DynamicRingbuffer.h"

struct ContentLoadFile;
class Object;

// How scripts ask for a content scene, passed by value.
struct ContentSceneParameters
{
    // 0 single, any other value additive.
    int32_t loadSceneMode;
    int32_t localPhysicsMode;
    bool autoIntegrate;
};
static_assert(sizeof(ContentSceneParameters) == 12, "the managed struct's layout");

struct ContentLoadFileContext
{
    static constexpr size_t kIntegrateQueueInitialCapacity = 1024;
    static constexpr size_t kIntegrateQueueMaximumCapacity = 4294967295u;

    ContentLoadFileContext(MemLabelId label, ContentLoadFile* file, const JobFence& dependencyFence);
    ContentLoadFileContext(const ContentLoadFileContext&) = delete;
    ContentLoadFileContext& operator=(const ContentLoadFileContext&) = delete;

    ContentLoadFile* file;
    // Scene loads only: 0 single, 1 additive.
    int32_t sceneLoadMode = 0;
    int32_t localPhysicsMode = 0;
    bool autoIntegrate = false;
    // Objects read and waiting to be awakened on the main thread, in order.
    dynamic_ringbuffer<Object*> integrateQueue;
    // The objects of this file and of every dependency, by instance id.
    core::hash_map<int32_t, Object*> instanceIDToObject;
    // Objects that host a managed object: the reference to their script.
    core::hash_map<int32_t, LocalSerializedObjectIdentifier> scriptReferences;
    // Instance ids still to be awakened by time-sliced integration; each leaves once awakened.
    core::hash_set<int32_t> pendingAwake;
    ScriptingDomainPtr domain;
    JobFence explicitDependencyFence;
    // A scene's objects that are awakened when the scene is integrated.
    AwakeFromLoadQueue sceneAwakeQueue;
    // An object reference was resolved through the persistent manager.
    std::atomic<bool> usedPersistentManager{false};
    std::atomic<bool> success{false};
    // Written last by the back end, after everything else it publishes.
    std::atomic<bool> backendDone{false};
};
