// Feeds arbitrary text to the bundle cache's two "__info" readers, as a file in the memory file
// system. The entry reader must never report a name that would leave the entry folder, nor more
// names than the text has lines; numbers come back as 32-bit values.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
using fuzzing::Check;

constexpr char kEntryFolder[] = "mem:/cache/name/0123";

Cache* s_Cache = nullptr;

size_t LineCount(const uint8_t* data, size_t size)
{
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    return lines;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    s_Cache = OXLEN_NEW(Cache, kMemDefault)(kMemDefault);
    s_Cache->SetPath("mem:/cache");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string file = AppendPathName(kEntryFolder, kCacheInfoFileName);
    // The memory file system takes any bytes: a failed write would leave nothing tested.
    Check(WriteBytesToFile(data, size, file));

    int64_t timeStamp = -12345;
    dynamic_array<core::string> names(kMemTempAlloc);
    if (s_Cache->ReadInfoFileForCachedFile(kEntryFolder, &timeStamp, &names))
    {
        Check(names.size() < LineCount(data, size));
        for (const core::string& name : names)
        {
            Check(IsSafeCacheName(name));
            Check(IsStrictlyInsideFolder(AppendPathName(kEntryFolder, name), kEntryFolder));
        }
        Check(timeStamp >= INT32_MIN && timeStamp <= INT32_MAX);
    }
    s_Cache->ReadInfoFileForCachedFile(kEntryFolder, nullptr, nullptr);

    int64_t expiration = -1;
    int64_t oldest = -1;
    if (Cache::ReadInfoFileForCache(kEntryFolder, expiration, oldest))
        Check(expiration >= INT32_MIN && expiration <= INT32_MAX);
    DeleteFile(file);
    return 0;
}
