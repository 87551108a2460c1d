#pragma once
// LoadSceneOperation: loads one scene. On the loading thread it reads the scene's preload list, its
// shared-assets file and the objects of its level file (never the level file's global managers);
// the assets among them are awoken a slice at a time before activation, the rest wait in the awake
// queue. On the main thread, once scene activation is allowed, it activates the scene as its
// loading mode says: replacing the running scenes, beside them, or as the game's first scene.
//
// Made and queued by the scene operations (PreloadSceneOperations.h) for the scene manager; holds
// a reference of its scene until it is destroyed.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

class OxlenScene;

class LoadSceneOperation final : public LoadOperation
{
public:
    LoadSceneOperation(MemLabelId label, OxlenScene& scene, const core::string& levelFilePath,
                       const InternalLoadSceneParameters& parameters);

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;

    SceneLoadingMode GetLoadingMode() const { return m_LoadingMode; }

private:
    ~LoadSceneOperation() override;

    // The level file's objects to load, by local id, with the positions among them of the objects
    // that need an explicit clean-up and of those awoken at activation.
    // The file's objects less the global managers, which come from the global managers' file only.
    static void ListLoadableObjects(const core::string& path, dynamic_array<long long>& fileIDs);
    void ListLevelFileObjects(dynamic_array<long long>& loadList, dynamic_array<size_t>& cleanupPositions,
                              dynamic_array<size_t>& awakePositions);
    void CloseStreams();

    // Activation by loading mode.
    void PlayerLoadSceneFromThread();
    void PostLoadSceneAdditive();
    void CompleteLoadFirstScene();
    void CompleteAwakeSequence();

    OxlenScene* m_Scene;
    core::string m_LevelFilePath;
    AwakeFromLoadQueue m_AwakeFromLoadQueue;
    SceneLoadingMode m_LoadingMode;
    bool m_AllowSceneActivation = true;
    bool m_CompletionSeen = false;
    bool m_MustCompleteNextFrame;
    bool m_BeforeAwake;
};
