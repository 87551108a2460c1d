// Feeds arbitrary bytes to a scene load through the preload manager: after a control byte and a
// 16-bit little-endian length, that many bytes become the scene's shared-assets file (whose first
// object may be the preload data listing what loads first) and the rest its level file, both memory
// files. The loading thread reads them and the main thread integrates frame by frame. Bit 0 of the
// control byte loads additively, bit 1 makes the load complete within its first frame, bit 2 holds
// its activation back at first. Nothing the files say may be trusted: the load always ends with the
// scene loaded and nothing left in the activation queue, and unloading it leaves no scene behind.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/PersistentFuzzWorld.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

namespace
{
using fuzzing::Check;

constexpr const char kLevelPath[] = "mem:/fuzz.level";
constexpr const char kSharedPath[] = "mem:/fuzz.shared";
constexpr int kInputsPerManager = 500;

void ForgetLoadedObjects()
{
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
    PersistentManager& manager = GetPersistentManager();
    manager.UnloadStreams();
    manager.RemoveObjectsFromPath(kLevelPath);
    manager.RemoveObjectsFromPath(kSharedPath);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (fuzzing::StartPersistentWorld("/tmp/oxlen-fuzz-scene-"), true);
    (void)started;
    if (size < 3)
        return 0;
    fuzzing::RestartPersistentManagerEvery(kInputsPerManager);
    const uint8_t control = data[0];
    size_t sharedSize = size_t(data[1]) | size_t(data[2]) << 8;
    data += 3;
    size -= 3;
    if (sharedSize > size)
        sharedSize = size;
    if (sharedSize != 0)
        Check(WriteBytesToFile(data, sharedSize, kSharedPath));
    Check(WriteBytesToFile(data + sharedSize, size - sharedSize, kLevelPath));

    InternalLoadSceneParameters parameters;
    parameters.loadingMode = (control & 1) != 0 ? kSceneLoadAdditive : kSceneLoadSingle;
    parameters.mustCompleteNextFrame = (control & 2) != 0;
    RuntimeSceneManager& scenes = GetSceneManager();
    OxlenScene* scene = nullptr;
    AsyncOperation* operation = scenes.LoadSceneAsync(
        "Assets/Fuzz.oxlen", kLevelPath, sharedSize != 0 ? kSharedPath : "", OxlenGUID(), 0, parameters, scene);
    Check(operation != nullptr && scene != nullptr);
    PreloadManager& preload = GetPreloadManager();
    if ((control & 4) != 0)
    {
        operation->SetAllowSceneActivation(false);
        for (int frame = 0; frame < 3; ++frame)
            preload.UpdatePreloading();
        Check(parameters.mustCompleteNextFrame || !operation->IsDone());
        operation->SetAllowSceneActivation(true);
    }
    while (!operation->IsDone())
        preload.UpdatePreloading();
    Check(operation->GetProgress() == 1.0f);
    Check(scene->GetLoadingState() == OxlenScene::kLoaded);
    operation->Release();
    Check(GetPersistentManager().GetActivationQueueSize() == 0);
    scenes.UnloadAllScenesAndDestroyAllGameObjects();
    Check(scenes.GetSceneCount() == 0);
    ForgetLoadedObjects();
    return 0;
}
