#pragma once
// What the scene manager needs from the loading machinery: queueing a scene's load and a scene's
// unload as operations of the loading thread, queueing an asset collection and waiting for every
// queued operation. The preload manager installs an implementation when it starts and removes it
// when it stops; without one scenes can still be created, merged and unloaded at once, and loads
// are refused with an error. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class AsyncOperation;
class OxlenScene;

// The scene load modes of the loading machinery.
enum SceneLoadingMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
    kSceneLoadEditorOpen = 3,
    kSceneLoadEditorPlayModeOpen = 4,
    kSceneLoadEditorAdditiveOpen = 5,
    kSceneLoadPreview = 6,
};

struct InternalLoadSceneParameters
{
    SceneLoadingMode loadingMode = kSceneLoadSingle;
    int32_t localPhysicsMode = 0;
    bool mustCompleteNextFrame = false;
    bool beforeAwake = false;
};

class ISceneOperations
{
public:
    virtual ~ISceneOperations() = 0;

    // A load of the level file into the scene (which the operation keeps a reference of), queued;
    // the operation carries one reference for the caller.
    virtual AsyncOperation* QueueLoadScene(OxlenScene& scene, const core::string& levelFilePath,
                                           const InternalLoadSceneParameters& parameters,
                                           const core::string& debugName) = 0;
    // An unload of the scene of that handle, queued: at its integration, when the scene still
    // exists, RuntimeSceneManager::UnloadSceneInternal and RemoveAndDeleteScene. One reference for the
    // caller.
    virtual AsyncOperation* QueueUnloadScene(int32_t sceneHandle, int32_t unloadOptions,
                                             const core::string& debugName) = 0;
    // An asset collection behind the queued operations.
    virtual void QueueUnloadUnusedAssets() = 0;
    virtual void WaitForAllAsyncOperationsToComplete() = 0;
};

inline ISceneOperations::~ISceneOperations() = default;

// Null while the loading machinery is absent.
ISceneOperations* GetISceneOperations();
void SetISceneOperations(ISceneOperations* operations);
