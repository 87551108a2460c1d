// Feeds arbitrary text to the reader of the asset-file hash in a bundle's manifest text. The text is
// a view of exactly the input's size, so that a read past its end is seen. The hash is a part of the
// text on one line, found only after the keys that lead to it.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Misc/Cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string_ref text(reinterpret_cast<const char*>(data), size);
    const core::string hash = Cache::ReadAssetBundleFileHash(text);
    if (hash.empty())
        return 0;
    fuzzing::Check(hash.find('\n') == core::string::npos);
    fuzzing::Check(text.find(core::string_ref(hash)) != core::string_ref::npos);
    fuzzing::Check(text.find("ManifestFileVersion") != core::string_ref::npos);
    fuzzing::Check(text.find("    Hash") != core::string_ref::npos);
    return 0;
}
