#pragma once
// BuildSettings: the project-wide manager (context slot 10) that describes the build: the scenes in
// build order (a scene's build index is its place in that list), the renderer's and the mouse
// events' feature flags, the VR devices and free tags of the build, and the version of the engine
// that wrote the data, which must be 5.0.0a1 or later. It answers the scene services' build-settings
// questions (SceneServices.h) while it is awake. Main thread.
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Utilities/DynamicArray.h"

class BuildSettings : public GlobalGameManager, public IBuildSettings
{
    OXLEN_DECLARE_OBJECT(BuildSettings, GlobalGameManager)
    // Version 2: the four lists, the six flags (aligned after the last), "m_Version", checked as soon
    // as it is read, then "m_GraphicsAPIs".
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // Rebuilds the level file names ("level0", "level1", ...) and answers the scene services.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // False, leaving the path, without scenes.
    bool GetPlayerFirstScene(core::string& path) const;
    // By file name without "/", else by full path, then by display path, ignoring case; -1 for none.
    int32_t GetSceneIndex(core::string_ref name) const;
    // The level file of the build index; empty outside the list.
    core::string GetScenePathName(int32_t index) const;
    static core::string ConvertScenePathToDisplayScenePath(const core::string& path);
    // The build settings' own data version check: an older version ends the process with status 1.
    void ErrorOnPreOxlen5AtRuntime() const;

    // The scene services' questions.
    int32_t GetSceneCount() override { return int32_t(scenes.size()); }
    int32_t GetSceneIndex(const core::string& nameOrPath) override;
    core::string ConvertDisplayScenePathToScenePath(const core::string& displayPath) override;
    bool GetSceneBuildInfo(const core::string& nameOrPath, int32_t buildIndex, SceneBuildInfo& info) override;

    dynamic_array<core::string> scenes;
    // Not read on this platform.
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;
    // Free tags of the build, which scripts read and replace.
    dynamic_array<core::string> buildTags;
    bool hasShadows = true;
    // Only together with hasShadows.
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool enableDynamicBatching = true;
    // The per-frame mouse-event messages to scripts are sent.
    bool usesOnMouseEvents = true;
    // Carried, not read here.
    bool hasClusterRendering = false;
    core::string m_Version;
    // Carried, not read here.
    dynamic_array<int32_t> m_GraphicsAPIs;

protected:
    ~BuildSettings() override;

private:
    dynamic_array<core::string> m_LevelFileNames;
};

// Slot 10; the manager must exist.
BuildSettings& GetBuildSettings();
// Null before the managers are loaded.
BuildSettings* GetBuildSettingsPtr();
