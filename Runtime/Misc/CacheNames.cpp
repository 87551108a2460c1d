// The names of cache entry folders: the current layout (name and hash) and the older one (a SHA-1
// of the URL's file name and hash).
#include <openssl/sha.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathNameUtility.h"

core::string Cache::URLToCachePath(core::string_ref url, core::string_ref bundleName, const Hash128& hash)
{
    core::string name(bundleName, kMemTempAlloc);
    if (name.empty())
    {
        core::string path(url, kMemTempAlloc);
        ConvertSeparatorsToOxlen(path);
        const size_t query = path.find('?');
        if (query != core::string::npos)
            path.resize(query);
        name.assign(DeletePathNameExtension(GetLastPathNameComponent(path)));
    }
    if (!IsSafeCacheName(name))
    {
        ErrorStringMsg("Invalid bundle name '%s' for the cache: it is empty or would leave the cache folder",
                       name.c_str());
        return core::string();
    }
    name += "/";
    name += Hash128ToString(hash, kMemTempAlloc);
    return name;
}

core::string Cache::URLToPath(core::string_ref url, const Hash128& hash)
{
    core::string text(GetLastPathNameComponent(url), kMemTempAlloc);
    const size_t query = text.find('?');
    if (query != core::string::npos)
        text.resize(query);
    if (hash.IsValid())
        text += Hash128ToString(hash, kMemTempAlloc);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char kDigits[] = "0123456789abcdef";
    core::string name;
    for (unsigned char byte : digest)
    {
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}
