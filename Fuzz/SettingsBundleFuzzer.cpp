// Feeds arbitrary bytes to the settings-bundle reader as the bundle's root pane. Its child panes are
// looked up in a small bundle whose panes name each other in a cycle and the root again, so that the
// walk meets visited panes and the depth limit; the reader must end and keep only string keys.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Platform/Apple/AppleCollections.h"
#include "PlatformDependent/iPhonePlayer/SettingsBundleDefaults.h"

using fuzzing::Check;

namespace
{
void WritePane(const std::string& folder, const char* name, const char* child)
{
    const std::string path = folder + "/" + name + ".plist";
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    fprintf(file,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>PreferenceSpecifiers</key><array>"
            "<dict><key>Key</key><string>%s</string><key>DefaultValue</key><integer>1</integer></dict>"
            "<dict><key>Type</key><string>PSChildPaneSpecifier</string><key>File</key><string>%s</string></dict>"
            "</array></dict></plist>\n",
            name, child);
    fclose(file);
}

std::string& SettingsFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    char pattern[] = "/tmp/oxlen-settings-fuzz-XXXXXX";
    if (const char* folder = mkdtemp(pattern))
    {
        SettingsFolder() = folder;
        WritePane(folder, "Root", "Child");
        WritePane(folder, "Child", "Other");
        WritePane(folder, "Other", "Child");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const apple::Ref<apple::Dictionary> defaults = apple::Dictionary::Create();
    ReadSettingsBundleDefaultsFromRoot(data, size, SettingsFolder(), *defaults);
    // The walk ended; every default it kept holds a value.
    for (const std::string& key : defaults->GetKeys())
        Check(defaults->Get(key) != nullptr);
    return 0;
}
