#pragma once
// The platform-independent answers about the running platform: the runtime-platform names, the
// operating-system family, the system-language codes and cultures, and the sensors every device of
// this platform has. Plain functions of their arguments, callable from any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

namespace systeminfo
{
// The managed system-language value that stands for an unknown language.
constexpr int kSystemLanguageUnknown = 43;

// The name of a runtime-platform value; "Unknown" for a value without one.
core::string GetRuntimePlatformString(int platform);
// No listed family: 0.
int GetOperatingSystemFamily();
bool SupportsAccelerometer();
bool SupportsLocationService();

// The system-language value of a language code such as "en-US" (case-sensitive: the platform reports
// lower-case codes); kSystemLanguageUnknown when none matches.
int ISOToSystemLanguage(core::string_ref code);
// The culture name of a system-language value; empty for unknown and out-of-range values.
core::string GetSystemLanguageCulture(int language);
} // namespace systeminfo
