#pragma once
// The defaults of the application's settings bundle: "Root.plist" and the child panes it names,
// each a property list whose "PreferenceSpecifiers" give keys with their default values. Child
// panes are read once each and at most 16 deep; a pane skipped for either reason is logged. A
// malformed or truncated list contributes nothing.
#include <cstddef>
#include <string>

namespace apple
{
class Dictionary;
}

// The defaults of the settings bundle in the folder, into `defaults` (a later key wins).
void ReadSettingsBundleDefaults(const std::string& settingsBundlePath, apple::Dictionary& defaults);
// The same from the bytes of a root list; child panes are looked up in the folder.
void ReadSettingsBundleDefaultsFromRoot(const void* bytes, size_t size, const std::string& settingsBundlePath,
                                        apple::Dictionary& defaults);
