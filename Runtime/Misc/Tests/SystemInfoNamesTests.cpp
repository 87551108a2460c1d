#include <string>

#include <gtest/gtest.h>

#include "Runtime/Misc/SystemInfoNames.h"

namespace
{
TEST(SystemInfoNames, RuntimePlatformNames)
{
    const struct
    {
        int platform;
        const char* name;
    } cases[] = {
        {0, "OSXEditor"}, {3, "Unknown"},     {8, "iPhonePlayer"}, {31, "tvOSPlayer"},
        {33, "Unknown"},  {49, "QNXPlayerX86"}, {50, "Unknown"},   {-1, "Unknown"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(std::string(systeminfo::GetRuntimePlatformString(entry.platform).c_str()), entry.name)
            << entry.platform;
}

TEST(SystemInfoNames, LanguageCodesAndTheirCultures)
{
    const struct
    {
        const char* code;
        int language;
        const char* culture;
    } cases[] = {
        {"en-US", 10, "en"},
        {"nb-NO", 26, "no"},
        {"nn", 26, "no"},
        {"zh-hans-CN", 40, "zh-hans"},
        {"zh-hant-TW", 41, "zh-hant"},
        {"zh-CN", 6, "zh"},
        // Only lower-case scripts are recognised.
        {"zh-Hans", 6, "zh"},
        {"sr-Latn", 31, "hr"},
        // The first six codes come before the Chinese test.
        {"ca-zh", 5, "ca"},
        {"af", 0, "af"},
        {"hi-IN", 42, "hi"},
        {"x", 43, ""},
        {"", 43, ""},
        {"EN", 43, ""},
    };
    for (const auto& entry : cases)
    {
        const int language = systeminfo::ISOToSystemLanguage(entry.code);
        EXPECT_EQ(language, entry.language) << entry.code;
        EXPECT_EQ(std::string(systeminfo::GetSystemLanguageCulture(language).c_str()), entry.culture) << entry.code;
    }
}

TEST(SystemInfoNames, CulturesOutsideTheTableAreEmpty)
{
    EXPECT_EQ(systeminfo::GetSystemLanguageCulture(43).size(), 0u);
    EXPECT_EQ(systeminfo::GetSystemLanguageCulture(-1).size(), 0u);
    EXPECT_EQ(systeminfo::GetSystemLanguageCulture(1000).size(), 0u);
}
} // namespace
