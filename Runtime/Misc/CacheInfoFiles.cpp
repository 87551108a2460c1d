// The cache's two "__info" formats: the cache info file in the cache folder and the entry info file
// in each version folder, and the hash line of a bundle's manifest text.
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CacheFileFlags.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Threads/AutoReadWriteLockT.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringParsing.h"
#include "Runtime/Utilities/StringSplitting.h"

namespace
{
// Flags 2 and 8 on every info file: kept out of backups.
constexpr uint32_t kInfoFileFlags = 10;

bool ReadInfoLines(core::string_ref folder, dynamic_array<core::string_ref>& lines, core::string& text)
{
    if (!ReadStringFromFile(text, AppendPathName(folder, kCacheInfoFileName)))
        return false;
    core::Split(core::string_ref(text), '\n', lines);
    return !lines.empty();
}

bool WriteInfoFile(core::string_ref folder, const core::string& text)
{
    const core::string path = AppendPathName(folder, kCacheInfoFileName);
    if (!WriteBytesToFile(text.c_str(), text.size(), path))
        return false;
    SetCacheFileFlags(path, kInfoFileFlags, kInfoFileFlags);
    return true;
}
} // namespace

size_t Cache::WriteInfoFileForCachedFile(core::string_ref folder, const dynamic_array<core::string>& fileNames,
                                         int64_t timeStamp)
{
    AutoWriteLockT<ReadWriteLock> lock(m_InfoFileLock);
    core::string text = Format("-1\n%d\n%d\n", int32_t(timeStamp), int32_t(fileNames.size()));
    for (const core::string& name : fileNames)
    {
        text += name;
        text += "\n";
    }
    return WriteInfoFile(folder, text) ? text.size() : 0;
}

size_t Cache::WriteInfoFileForCachedFile(core::string_ref folder, const dynamic_array<core::string>& fileNames)
{
    return WriteInfoFileForCachedFile(folder, fileNames, GenerateCacheTimeStamp());
}

bool Cache::ReadInfoFileForCachedFile(core::string_ref folder, int64_t* timeStamp,
                                      dynamic_array<core::string>* fileNames)
{
    AutoReadLockT<ReadWriteLock> lock(m_InfoFileLock);
    core::string text(kMemTempAlloc);
    dynamic_array<core::string_ref> lines(kMemTempAlloc);
    if (!ReadInfoLines(folder, lines, text) || StringToInt(lines[0]) >= 0)
        return false;
    if (lines.size() > 1 && timeStamp != nullptr)
        *timeStamp = StringToInt(lines[1]);
    if (lines.size() < 3)
        return false;
    if (fileNames == nullptr)
        return true;
    const int count = StringToInt(lines[2]);
    const size_t following = lines.size() - 3;
    if (count < 0 || following == 0 || size_t(count) > following)
        return false;
    fileNames->clear();
    for (int i = 0; i < count; ++i)
    {
        // A name that leads out of the entry folder would let flags and deletions reach other files.
        const core::string_ref name = lines[3 + i];
        if (IsSafeCacheName(name))
            fileNames->emplace_back(name);
    }
    return true;
}

void Cache::WriteInfoFileForCache(bool renewExpiration)
{
    // A folder of foreign files gets no marker, and a foreign "__info" is not overwritten.
    if (m_ReadOnly || !IsDirectoryCreated(m_Path) || !HoldsOwnMarker())
        return;
    Mutex::AutoLock lock(m_Mutex);
    if (renewExpiration)
        m_ExpirationTime = GenerateCacheTimeStamp() + m_ExpirationDelay;
    const int64_t oldest = m_CachedFiles.empty() ? 0 : m_CachedFiles.begin()->timeStamp;
    WriteInfoFile(m_Path,
                  Format("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationTime, 1, (unsigned long long)oldest));
}

bool Cache::ReadInfoFileForCache(core::string_ref folder, int64_t& expirationTime, int64_t& oldestTimeStamp)
{
    core::string text(kMemTempAlloc);
    dynamic_array<core::string_ref> lines(kMemTempAlloc);
    if (!ReadInfoLines(folder, lines, text))
        return false;
    expirationTime = StringToInt(lines[0]);
    if (lines.size() == 1)
        return true;
    if (StringToInt(lines[1]) <= 0 || lines.size() < 3)
        return false;
    oldestTimeStamp = StringToInt(lines[2]);
    return true;
}

core::string Cache::ReadAssetBundleFileHash(core::string_ref text)
{
    size_t position = text.find("ManifestFileVersion");
    if (position == core::string_ref::npos)
        return core::string();
    for (const char* key : {"Hashes", "  AssetFileHash", "    Hash"})
    {
        position = text.find(key, position);
        if (position == core::string_ref::npos)
            return core::string();
    }
    const size_t colon = text.find(": ", position);
    if (colon == core::string_ref::npos)
        return core::string();
    const size_t start = colon + 2;
    const size_t end = text.find('\n', start);
    return core::string(text.substr(start, end == core::string_ref::npos ? core::string_ref::npos : end - start));
}
