#pragma once
// The engine-wide events. Subsystems register plain functions on a member in their class
// initialisation or constructors and remove them in their clean-up; the subsystem that owns an event
// invokes its member, each member under its own profiler sample "<member>.Invoke". Members are
// raised on the main thread, except preloadManagerLoop (the loading thread), logCallback
// (whichever thread logs) and createMonoScriptCache (whichever thread builds the cache). Members
// marked "never raised" exist for registration only.
//
// The object is constant-initialised (usable by static constructors) and never destroyed.
#include <cstdint>
#include <memory>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Logging/LogTypes.h"

class AwakeFromLoadQueue;
struct DebugStringToFileData;
class GameObject;
class GarbageCollectorThreadState;
class MonoScriptCache;
class OxlenScene;
enum OxlenGfxDeviceEventType : int32_t;

class GlobalCallbacks
{
public:
    constexpr GlobalCallbacks() = default;
    GlobalCallbacks(const GlobalCallbacks&) = delete;
    GlobalCallbacks& operator=(const GlobalCallbacks&) = delete;

    static GlobalCallbacks& Get();

    CallbackArray resetRandomAfterSceneLoad; // after a single-mode scene load
    CallbackArray resetTime;
    CallbackArray didReloadMonoDomain;  // never raised
    CallbackArray1<int> didUnloadScene; // scene handle
    CallbackArray2<OxlenScene*, OxlenScene*> didChangeActiveScene; // previous (may be null), new
    CallbackArray2<OxlenScene*, OxlenScene*> didMergeScenes;       // source, destination
    // A root game object that moved between scenes, with the scene it left (may be null).
    CallbackArray2<GameObject&, OxlenScene*> gameObjectChangedScene;
    CallbackArray1<GameObject&> gameObjectChangedSceneCullingMask;
    CallbackArray didDestroyWorld;
    CallbackArray preloadManagerLoop; // on the loading thread
    CallbackArray1<int> splashScreenStateChange;
    CallbackArray cleanupAfterLoad;
    CallbackArray playModeStateChanged;   // never raised
    CallbackArray loadedScriptingRuntime; // after the managed runtime is bound
    CallbackArray initializedPreloadedPlugins;
    CallbackArray beforeInitializeEngineGraphics;
    CallbackArray initializedEngineGraphics;
    CallbackArray doneInitializingEngineGraphics;
    CallbackArray initializedGraphicsCaps;
    CallbackArray shutdownBeforeCleanupAllObjects;
    CallbackArray shutdownBeforeCleanupTemporaryObjects;
    CallbackArray shutdownAfterCleanupAllObjects;
    CallbackArray resetAudioOutputHooks;          // never raised
    CallbackArray beforeDomainUnload;             // never raised
    CallbackArray domainUnloadComplete;           // never raised
    CallbackArray initialDomainReloadingComplete; // never raised
    CallbackArray registerTransferFunctionScriptingTraits;
    CallbackArray afterDomainReload;    // never raised
    CallbackArray didLoadAllAssemblies; // never raised
    CallbackArray audioConfigurationChanged;
    CallbackArray audioSystemIsShuttingDown;
    CallbackArray audioSystemStartedUp;
    CallbackArray5<uint32_t, uint64_t, uint64_t, uint64_t, int> playerSessionStateChanged;
    CallbackArray1<bool> playerPaused;
    CallbackArray whilePaused; // never raised
    CallbackArray playerLowMemory;
    CallbackArray playerQuit;
    CallbackArray enterPlayModePreAwake;               // never raised
    CallbackArray enterPlayModePreStart;               // never raised
    CallbackArray playModeStarted;                     // never raised
    CallbackArray exitPlayModeBeforeAwakeInEditMode;   // never raised
    CallbackArray exitPlayModeAfterOnEnableInEditMode; // never raised
    CallbackArray playerLoadFirstScenePreAwake;
    // Every delivered message at nesting depth 1 whose record asks for callbacks, on the logging
    // thread; the bool says whether that is the main thread (whether script code may be called).
    CallbackArray3<const DebugStringToFileData&, LogType, bool> logCallback;
    CallbackArray lightProbesUpdated;
    CallbackArray1<bool> suspendPointHook; // the suspend points of scene loading
    // Around the awakening of a loaded scene's objects: scene handle, the awake queue, the loading
    // mode and (before) the before-awake flag. Preview scenes raise only their own array.
    CallbackArray4<int, AwakeFromLoadQueue&, int, bool> sceneLoadedBeforeAwake;
    CallbackArray4<int, AwakeFromLoadQueue&, int, bool> previewSceneLoadedBeforeAwake;
    CallbackArray3<int, AwakeFromLoadQueue&, int> sceneLoadedAfterAwake;
    CallbackArray displayChanged;          // never raised
    CallbackArray waitForLoadingToComplete;
    // Every script class cache of a script kind, once built and before it is shared.
    CallbackArray1<std::weak_ptr<MonoScriptCache>> createMonoScriptCache;
    // The graphics device's initialisation and shutdown, as native plug-ins hear them.
    PluginCallbackArray1<OxlenGfxDeviceEventType> pluginGraphicsDeviceEvent;
    // While an unused-asset collection marks (main thread): objects kept alive outside references
    // are marked with MarkInstanceIDAsRoot or MarkObjectAsRoot.
    CallbackArray1<GarbageCollectorThreadState&> garbageCollectSharedAssets;
};

// Invokes a member without arguments inside its profiler sample; callers pass "<member>.Invoke".
template <typename Array, Array GlobalCallbacks::*Member>
struct ProfilerCallbackInvoke
{
    static void Invoke(const char* sampleName)
    {
        profiling::CallbacksProfiler<Member> sample(sampleName);
        (GlobalCallbacks::Get().*Member).Invoke();
    }
};
