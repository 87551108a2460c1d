#include "Runtime/Misc/BuildSettings.h"

#include <cstdlib>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringComparison.h"

OXLEN_IMPLEMENT_OBJECT(BuildSettings, 141);

namespace
{
bool EqualsIgnoringCase(core::string_ref a, const core::string& b)
{
    return a.size() == b.size() && StrIEquals(a, b.c_str());
}

profiling::Marker s_PreloadPluginsMarker(profiling::kProfilerCategoryLoading, "PreloadPlugins.Initialize", 0);

// Preloaded plug-ins need no initialisation on this platform: only the sample remains.
void InitializePreloadedPlugins()
{
    ProfilerMarkerScope sample(s_PreloadPluginsMarker);
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), scenes(label), preloadedPlugins(label), enabledVRDevices(label), buildTags(label),
      m_Version("1.6.0"), m_GraphicsAPIs(label), m_LevelFileNames(label)
{
    // Every build-settings object constructs through here: the callback is registered once.
    CallbackArray& preload = GlobalCallbacks::Get().initializedPreloadedPlugins;
    if (!preload.IsRegistered(&InitializePreloadedPlugins))
        preload.Register(&InitializePreloadedPlugins);
}

BuildSettings::~BuildSettings()
{
    if (GetIBuildSettings() == this)
        SetIBuildSettings(nullptr);
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Align();
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Align();
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Align();
    transfer.Transfer(buildTags, "buildTags");
    transfer.Align();
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    // A tolerant read of data without the field keeps the default "1.6.0", which the check refuses.
    transfer.Transfer(m_Version, "m_Version");
    if (transfer.IsReading())
        ErrorOnPreOxlen5AtRuntime();
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_LevelFileNames.clear();
    for (size_t i = 0; i < scenes.size(); ++i)
        m_LevelFileNames.push_back(FormatString("level%d", int(i)));
    SetIBuildSettings(this);
}

void BuildSettings::ErrorOnPreOxlen5AtRuntime() const
{
    if (OxlenVersion(m_Version.c_str()) >= OxlenVersion("5.0.0a1"))
        return;
    ErrorString("Incompatible build settings.");
    exit(1);
}

bool BuildSettings::GetPlayerFirstScene(core::string& path) const
{
    if (scenes.empty())
        return false;
    path = scenes[0];
    return true;
}

int32_t BuildSettings::GetSceneIndex(core::string_ref name) const
{
    const core::string text(name);
    if (text.find('/') == core::string::npos)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            if (EqualsIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(scenes[i])), text))
                return int32_t(i);
        }
        return -1;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualsIgnoringCase(scenes[i], text))
            return int32_t(i);
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualsIgnoringCase(ConvertScenePathToDisplayScenePath(scenes[i]), text))
            return int32_t(i);
    }
    return -1;
}

int32_t BuildSettings::GetSceneIndex(const core::string& nameOrPath)
{
    return GetSceneIndex(core::string_ref(nameOrPath));
}

core::string BuildSettings::GetScenePathName(int32_t index) const
{
    return index >= 0 && size_t(index) < m_LevelFileNames.size() ? m_LevelFileNames[size_t(index)] : core::string();
}

core::string BuildSettings::ConvertScenePathToDisplayScenePath(const core::string& path)
{
    const core::string_ref withoutExtension = DeletePathNameExtension(path);
    if (StartsWithPath(path, "Assets/"))
        return core::string(DeleteFirstPathNameComponent(withoutExtension));
    return core::string(withoutExtension);
}

core::string BuildSettings::ConvertDisplayScenePathToScenePath(const core::string& displayPath)
{
    core::string path = StartsWithPath(displayPath, "Assets/") ? displayPath : core::string("Assets/") + displayPath;
    const size_t suffix = sizeof(".oxlen") - 1;
    if (displayPath.size() < suffix || !StrIEquals(displayPath.c_str() + displayPath.size() - suffix, ".oxlen"))
        path += ".oxlen";
    return path;
}

bool BuildSettings::GetSceneBuildInfo(const core::string& nameOrPath, int32_t buildIndex, SceneBuildInfo& info)
{
    const int32_t index = nameOrPath.empty() ? buildIndex : GetSceneIndex(core::string_ref(nameOrPath));
    if (index < 0 || size_t(index) >= scenes.size())
        return false;
    info.path = scenes[size_t(index)];
    info.buildIndex = index;
    return true;
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}
