// Feeds arbitrary URLs, bundle names and hash texts to the names of cache entry folders. The input
// splits at its first two NUL bytes into a URL, a bundle name and a hash text. An entry folder, when
// one is given at all, must lie strictly inside any cache folder it is joined to; the older layout's
// names are 40 hexadecimal digits; a hash read from text comes back from its own text.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
using fuzzing::Check;
using fuzzing::TakePiece;
typedef core::string_ref view;

constexpr char kCacheFolder[] = "/cache/root";

bool IsLowerHex(const core::string& text)
{
    for (char c : text)
    {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    FileSystem::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* cursor = reinterpret_cast<const char*>(data);
    const char* end = cursor + size;
    const view url = TakePiece(cursor, end);
    const view name = TakePiece(cursor, end);
    const view hashText(cursor, size_t(end - cursor));

    const Hash128 hash = StringToHash128(hashText);
    char hex[kHash128StringSize];
    Hash128ToString(hash, hex);
    Check(StringToHash128(view(hex)) == hash);

    const core::string relative = Cache::URLToCachePath(url, name, hash);
    if (!relative.empty())
    {
        Check(IsSafeCacheName(relative));
        Check(EndsWith(relative, view(hex)));
        Check(IsStrictlyInsideFolder(AppendPathName(kCacheFolder, relative), kCacheFolder));
    }
    const core::string old = Cache::URLToPath(url, hash);
    Check(old.size() == 40 && IsLowerHex(old));
    return 0;
}
