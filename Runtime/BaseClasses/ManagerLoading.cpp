#include "Runtime/BaseClasses/ManagerLoading.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/FormatString.h"

class PreloadData;

namespace
{
profiling::Marker s_LoadManagerMarker(profiling::kProfilerCategoryLoading, "Loading Manager", 0);
profiling::Marker s_LoadGlobalManagersMarker(profiling::kProfilerCategoryLoading, "Loading Gloabl Managers", 0);

PreloadAssetsLoader s_PreloadAssetsLoader = nullptr;

// Loaded before graphics, in this order.
constexpr int kSettingsAndInputSlots[] = {
    ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
    ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
    ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager,
};

// Loads the slot's manager into the slot. An object of another class would be read through the
// slot's accessor as the wrong class, so the slot stays empty then.
bool LoadManagerIntoSlot(const char* path, int slot)
{
    Object* manager = LoadManager(path, slot);
    const Oxlen::Type* type = GetManagerContext().m_ManagerClasses[slot];
    if (manager == nullptr || type == nullptr || !manager->IsDerivedFrom(type))
        manager = nullptr;
    SetManagerPtrInContext(slot, manager);
    return manager != nullptr;
}
} // namespace

Object* LoadManager(const core::string& path, int slot)
{
    ProfilerMarkerScope sample(s_LoadManagerMarker);
    const int32_t instanceID = GetInstanceIDFromPathAndFileID(path.c_str(), slot + 1);
    if (instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObject(instanceID);
    return object != nullptr && object->IsDerivedFrom<Object>() ? object : nullptr;
}

core::string PlayerLoadSettingsAndInput(const core::string& path)
{
    for (int slot : kSettingsAndInputSlots)
    {
        if (!LoadManagerIntoSlot(path.c_str(), slot))
            return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or "
                                "built with mismatching\r\neditor and platform support versions.",
                                ManagerContext::GetSlotClassName(slot), slot);
    }
    return core::string();
}

core::string PlayerLoadGlobalManagers(const char* path, const char* assetsPath, unsigned slotMask)
{
    ProfilerMarkerScope sample(s_LoadGlobalManagersMarker);
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if ((slotMask >> slot & 1u) != 0 && context.m_ManagerClasses[slot] != nullptr)
            LoadManagerIntoSlot(path, slot);
    }
    Object* preload = InstanceIDToObject(GetInstanceIDFromPathAndFileID(assetsPath, 1));
    if (preload == nullptr || !preload->IsDerivedFrom<PreloadData>())
        return core::string("PreloadData is missing. It should always be there.");
    if (s_PreloadAssetsLoader == nullptr || !s_PreloadAssetsLoader(*preload))
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}

void SetPreloadAssetsLoader(PreloadAssetsLoader loader)
{
    s_PreloadAssetsLoader = loader;
}
