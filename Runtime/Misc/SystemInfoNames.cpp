#include "Runtime/Misc/SystemInfoNames.h"

#include <cstring>
#include <iterator>

namespace systeminfo
{
namespace
{
struct PlatformName
{
    int platform;
    const char* name;
};

const PlatformName kPlatformNames[] = {
    {0, "OSXEditor"},
    {1, "OSXPlayer"},
    {2, "WindowsPlayer"},
    {7, "WindowsEditor"},
    {8, "iPhonePlayer"},
    {11, "AndroidPlayer"},
    {13, "LinuxPlayer"},
    {16, "LinuxEditor"},
    {17, "WebGL"},
    {18, "UWPPlayerX86"},
    {19, "UWPPlayerX64"},
    {20, "UWPPlayerARM"},
    {25, "PS4Player"},
    {31, "tvOSPlayer"},
    {32, "SwitchPlayer"},
    {34, "StadiaPlayer"},
    {36, "GameCoreXboxSeriesPlayer"},
    {37, "GameCoreXboxOnePlayer"},
    {38, "PS5Player"},
    {39, "EmbeddedLinuxPlayerArm64"},
    {40, "EmbeddedLinuxPlayerArm32"},
    {41, "EmbeddedLinuxPlayerX64"},
    {42, "EmbeddedLinuxPlayerX86"},
    {43, "LinuxServer"},
    {44, "WindowsServer"},
    {45, "OSXServer"},
    {46, "QNXPlayerArm32"},
    {47, "QNXPlayerArm64"},
    {48, "QNXPlayerX64"},
    {49, "QNXPlayerX86"},
};

// The culture written for each system-language value 0 to 42.
const char* const kCultures[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr",
    "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
    "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans", "zh-hant", "hi",
};
static_assert(std::size(kCultures) == kSystemLanguageUnknown);

struct LanguageCode
{
    const char code[3];
    int language;
};

// The two-letter codes read, in the order they are tried. The first kCodesBeforeChinese are tried
// before the Chinese test, so that "ca-zh" stays Catalan.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24},
    {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30},
    {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38},
    {"vi", 39}, {"hi", 42},
};
constexpr size_t kCodesBeforeChinese = 6;

constexpr int kLanguageChinese = 6;
constexpr int kLanguageChineseSimplified = 40;
constexpr int kLanguageChineseTraditional = 41;

// The language of the first entry of [first, last) that the code starts with; -1 when none.
int MatchTwoLetterCode(core::string_ref code, const LanguageCode* first, const LanguageCode* last)
{
    if (code.size() < 2)
        return -1;
    for (const LanguageCode* entry = first; entry != last; ++entry)
    {
        if (code[0] == entry->code[0] && code[1] == entry->code[1])
            return entry->language;
    }
    return -1;
}
} // namespace

core::string GetRuntimePlatformString(int platform)
{
    for (const PlatformName& entry : kPlatformNames)
    {
        if (entry.platform == platform)
            return core::string(entry.name);
    }
    return core::string("Unknown");
}

int GetOperatingSystemFamily()
{
    return 0;
}

bool SupportsAccelerometer()
{
    return true;
}

bool SupportsLocationService()
{
    return true;
}

int ISOToSystemLanguage(core::string_ref code)
{
    const LanguageCode* chineseTest = kLanguageCodes + kCodesBeforeChinese;
    const int early = MatchTwoLetterCode(code, kLanguageCodes, chineseTest);
    if (early >= 0)
        return early;
    if (code.find("zh") != core::string_ref::npos)
    {
        if (code.find("hans") != core::string_ref::npos)
            return kLanguageChineseSimplified;
        if (code.find("hant") != core::string_ref::npos)
            return kLanguageChineseTraditional;
        return kLanguageChinese;
    }
    const int late = MatchTwoLetterCode(code, chineseTest, std::end(kLanguageCodes));
    return late >= 0 ? late : kSystemLanguageUnknown;
}

core::string GetSystemLanguageCulture(int language)
{
    if (language < 0 || language >= kSystemLanguageUnknown)
        return core::string();
    return core::string(kCultures[language]);
}
} // namespace systeminfo
