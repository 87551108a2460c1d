#pragma once
// Application bundles: a folder with its information dictionary in "<bundle>/Info.plist" and its
// resources. The main bundle is the one the host names with SetMainBundlePath (the folder of the
// running program until it does); its executable is the running program. The information
// dictionary is read once, on first use; a missing or unreadable "Info.plist" gives an empty one.
// Any thread.
#include <mutex>
#include <string>

#include "Platform/Apple/AppleCollections.h"

namespace apple
{
class String;

class Bundle : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kBundle;

    static Ref<Bundle> GetMain();
    // Null or "" goes back to the folder of the running program.
    static void SetMainBundlePath(const char* path);
    // Null when the path is no folder.
    static Ref<Bundle> Open(const char* path);

    const std::string& GetBundlePath() const { return m_Path; }
    const Dictionary& GetInfoDictionary() const;
    // Null when missing.
    Object* GetObjectForInfoDictionaryKey(const char* key) const;
    // "CFBundleIdentifier" as text; null when missing or not a string.
    String* GetBundleIdentifier() const;
    // The main bundle's executable is the running program; another bundle's is its
    // "CFBundleExecutable" inside it. Empty when there is none.
    std::string GetExecutablePath() const;
    // "<bundle>/<name>.<type>" ("<name>" alone for an empty type) when that exists; empty otherwise.
    std::string GetPathForResource(const char* name, const char* type) const;

private:
    Bundle(std::string path, bool isMain);

    const std::string m_Path;
    const bool m_IsMain;
    mutable std::once_flag m_InfoOnce;
    mutable Ref<Dictionary> m_Info;
};
} // namespace apple
