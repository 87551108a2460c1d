// Feeds arbitrary text to the reader of the platform's language codes, as a text without a
// terminator, and checks that the answer is a language value, that its culture is empty exactly for
// the unknown language, and that a culture reads back to its own language (but Serbian's, which is
// written as "hr").
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Misc/SystemInfoNames.h"

namespace
{
using fuzzing::Check;

constexpr int kLanguageSerbian = 31;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string_ref code(reinterpret_cast<const char*>(data), size);
    const int language = systeminfo::ISOToSystemLanguage(code);
    Check(language >= 0 && language <= systeminfo::kSystemLanguageUnknown);
    const core::string culture = systeminfo::GetSystemLanguageCulture(language);
    Check(culture.empty() == (language == systeminfo::kSystemLanguageUnknown));
    if (!culture.empty() && language != kLanguageSerbian)
        Check(systeminfo::ISOToSystemLanguage(culture) == language);
    return 0;
}
