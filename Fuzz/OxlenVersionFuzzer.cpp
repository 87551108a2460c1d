// Feeds arbitrary text (up to its first NUL, as the constructor takes it) to the version parser.
// Whatever it keeps, accepted or not, must print as a version that parses back to the same fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Utilities/OxlenVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OxlenVersion version(text.c_str());
    const core::string printed = version.ToString();
    fuzzing::Check(OxlenVersion(printed.c_str()) == version);
    (void)(version <=> OxlenVersion::kCurrentVersion);
    return 0;
}
