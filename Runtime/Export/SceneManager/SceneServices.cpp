#include "Runtime/Export/SceneManager/SceneServices.h"

namespace
{
ISceneManager* s_SceneManager = nullptr;
IBuildSettings* s_BuildSettings = nullptr;
ILateBoundScenes* s_LateBoundScenes = nullptr;
} // namespace

ISceneManager* GetISceneManager()
{
    return s_SceneManager;
}

void SetISceneManager(ISceneManager* manager)
{
    s_SceneManager = manager;
}

IBuildSettings* GetIBuildSettings()
{
    return s_BuildSettings;
}

void SetIBuildSettings(IBuildSettings* settings)
{
    s_BuildSettings = settings;
}

ILateBoundScenes* GetILateBoundScenes()
{
    return s_LateBoundScenes;
}

void SetILateBoundScenes(ILateBoundScenes* scenes)
{
    s_LateBoundScenes = scenes;
}
