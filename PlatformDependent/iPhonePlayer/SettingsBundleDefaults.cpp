#include "PlatformDependent/iPhonePlayer/SettingsBundleDefaults.h"

#include <set>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/PropertyList.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Deeper chains of panes are no settings a user would page through; a cycle would never end.
constexpr int kMaxChildPaneDepth = 16;

struct PaneWalk
{
    const std::string& bundlePath;
    apple::Dictionary& defaults;
    std::set<std::string> visited;
};

void ReadPaneFile(PaneWalk& walk, const std::string& name, int depth);

void ReadPane(PaneWalk& walk, const apple::Object* list, int depth)
{
    const apple::Dictionary* pane = apple::DynamicCast<apple::Dictionary>(list);
    const apple::Array* specifiers = pane != nullptr ? pane->GetAs<apple::Array>("PreferenceSpecifiers") : nullptr;
    if (specifiers == nullptr)
        return;
    for (size_t i = 0; i < specifiers->GetCount(); ++i)
    {
        const apple::Dictionary* item = apple::DynamicCast<apple::Dictionary>(specifiers->GetAt(i));
        if (item == nullptr)
            continue;
        const apple::String* key = item->GetAs<apple::String>("Key");
        apple::Object* value = item->Get("DefaultValue");
        if (key != nullptr && value != nullptr)
            walk.defaults.Set(key->GetUTF8(), apple::Ref<apple::Object>(value));
        const apple::String* type = item->GetAs<apple::String>("Type");
        const apple::String* file = item->GetAs<apple::String>("File");
        if (type != nullptr && type->GetUTF8() == "PSChildPaneSpecifier" && file != nullptr)
            ReadPaneFile(walk, file->GetUTF8(), depth + 1);
    }
}

void ReadPaneFile(PaneWalk& walk, const std::string& name, int depth)
{
    // A name that leaves the bundle is no pane of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    {
        WarningStringMsg("Settings bundle: skipping child pane '%s': not a file of the bundle", name.c_str());
        return;
    }
    if (depth > kMaxChildPaneDepth)
    {
        WarningStringMsg("Settings bundle: skipping child pane '%s': panes nest deeper than %d", name.c_str(),
                         kMaxChildPaneDepth);
        return;
    }
    if (!walk.visited.insert(name).second)
    {
        WarningStringMsg("Settings bundle: skipping child pane '%s': it was read already", name.c_str());
        return;
    }
    const std::string path = walk.bundlePath + "/" + name + ".plist";
    std::string error;
    const apple::Ref<apple::Object> list = apple::ReadPropertyListFile(path.c_str(), error);
    ReadPane(walk, list.Get(), depth);
}
} // namespace

void ReadSettingsBundleDefaults(const std::string& settingsBundlePath, apple::Dictionary& defaults)
{
    PaneWalk walk{settingsBundlePath, defaults, {}};
    ReadPaneFile(walk, "Root", 0);
}

void ReadSettingsBundleDefaultsFromRoot(const void* bytes, size_t size, const std::string& settingsBundlePath,
                                        apple::Dictionary& defaults)
{
    PaneWalk walk{settingsBundlePath, defaults, {"Root"}};
    std::string error;
    const apple::Ref<apple::Object> list = apple::ReadPropertyList(bytes, size, error);
    ReadPane(walk, list.Get(), 0);
}
