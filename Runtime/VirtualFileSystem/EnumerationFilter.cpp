#include "Runtime/VirtualFileSystem/EnumerationFilter.h"

#include "Runtime/Utilities/StringCopy.h"

bool IsBlacklistedEntryName(core::string_ref name)
{
    if (name.empty())
        return false;
    return name.front() == '.' || name.back() == '~' ||
           (name.size() == 3 && name.starts_with("cvs", core::kComparisonIgnoreCase));
}

bool IsTemporaryFileName(core::string_ref name)
{
    return name.ends_with(".tmp", core::kComparisonIgnoreCase);
}

bool IsSkippedByKindAndName(core::string_ref name, bool isDir, FileEnumerationFlag flags)
{
    if (flags & (isDir ? kEnumerateSkipDirectories : kEnumerateSkipFiles))
        return true;
    if ((flags & kEnumerateSkipBlacklist) && IsBlacklistedEntryName(name))
        return true;
    return (flags & kEnumerateSkipTmp) && !isDir && IsTemporaryFileName(name);
}

void AppendEnumeratedEntry(dynamic_block_array<FileEntryInfo, 32>& out, core::string_ref path, bool isDir,
                           const DateTime& lastModified)
{
    FileEntryInfo& info = out.emplace_back();
    info = FileEntryInfo();
    strcpy_truncate(info.path, path.data(), sizeof(info.path), path.size());
    info.m_lastModified = lastModified;
    info.m_isDir = isDir;
    info.m_isSymLink = false;
    info.m_isHidden = false;
}
